/*
 * Checks the texts that AudioTapError builds and the silence scan SystemAudioTap::containsSound.
 * Error texts are compared in zh-Hans and in en, and both end with libpulse's pa_strerror reason,
 * fetched at run time, so the expectations follow whatever text the linked libpulse gives. The
 * fixture switches the UI language through L10n, and TearDown puts zh-Hans back for what follows.
 */
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "foundation/L10n.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <pulse/def.h>
#include <pulse/error.h>
#include <limits>
#include <vector>

namespace {

class AudioTapErrorTest : public TempHomeTest {
protected:
    void setLanguage(const QString& code) { L10n::setUiLanguage(code); }
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST_F(AudioTapErrorTest, DescriptionsNameTheServerOrTheLinuxStepWithLibpulsesReason)
{
    // Reasons come from libpulse at run time, since the error itself appends them to its texts.
    const QString refused = QString::fromUtf8(pa_strerror(PA_ERR_CONNECTIONREFUSED));
    const QString timeout = QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT));
    const QString missing = QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY));
    struct Case {
        AudioTapError error;
        AudioTapError::Kind kind;
        QString chinese;
        QString english;
    };
    // Each text names the server or the failing step and then gives the reason; with an explicit
    // reason string, that text is used in place of pa_strerror's.
    const std::vector<Case> cases = {
        {AudioTapError::serverUnreachable(PA_ERR_CONNECTIONREFUSED), AudioTapError::Kind::ServerUnreachable,
         QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：") + refused,
         QStringLiteral("Cannot reach the sound server (PulseAudio or PipeWire): ") + refused},
        {AudioTapError::step(AudioTapError::stepFindMonitor, PA_ERR_NOENTITY), AudioTapError::Kind::Step,
         QStringLiteral("查找默认输出的监听源失败：") + missing,
         QStringLiteral("Finding the default output's monitor failed: ") + missing},
        {AudioTapError::step(AudioTapError::stepStartRecording, PA_ERR_TIMEOUT), AudioTapError::Kind::Step,
         QStringLiteral("开始录音失败：") + timeout, QStringLiteral("Starting the recording failed: ") + timeout},
        {AudioTapError::step(AudioTapError::stepStartDelivery, 11, QStringLiteral("Resource temporarily unavailable")),
         AudioTapError::Kind::Step, QStringLiteral("启动音频处理线程失败：Resource temporarily unavailable"),
         QStringLiteral("Starting the audio thread failed: Resource temporarily unavailable")},
        {AudioTapError::step(AudioTapError::stepListDevices, PA_ERR_TIMEOUT), AudioTapError::Kind::Step,
         QStringLiteral("列出输出设备失败：") + timeout, QStringLiteral("Listing the output devices failed: ") + timeout},
        // A status libpulse has no text for still says which it was.
        {AudioTapError::serverUnreachable(9999), AudioTapError::Kind::ServerUnreachable,
         QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：9999"),
         QStringLiteral("Cannot reach the sound server (PulseAudio or PipeWire): 9999")},
    };
    // what() is fixed in the language current at construction, zh-Hans for every case here, while
    // localizedDescription looks its text up again on each call; setting zh-Hans back at the end
    // of each case lets the next case start in Chinese.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese.toStdString());
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.localizedDescription(), c.chinese);
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.chinese);
        setLanguage(QStringLiteral("en"));
        EXPECT_EQ(c.error.localizedDescription(), c.english) << "looked up again when read";
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.chinese) << "what() keeps the text it was made with";
        setLanguage(QStringLiteral("zh-Hans"));
    }
    // Only step errors carry a step; a server error's step is empty.
    EXPECT_EQ(cases[0].error.step(), QString());
    EXPECT_EQ(cases[2].error.step(), AudioTapError::stepStartRecording) << "the step is kept untranslated";
    EXPECT_EQ(cases[2].error.status(), PA_ERR_TIMEOUT);
}

TEST(SystemAudioTapProbeScan, OnlyAFiniteSampleAboveOneMillionthCountsAsSound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<float>> buffers;
        bool sound;
    };
    // containsSound needs a finite sample whose magnitude is strictly above 1e-6, in any buffer of
    // the list: exactly ±1e-6 is silence, a single 2e-6 is sound, and NaN or infinities never
    // count.
    const std::vector<Case> cases = {
        {"zeros", {{0, 0, 0, 0}}, false},
        {"plus and minus 1e-6", {{1e-6f, -1e-6f, 1e-6f}}, false},
        {"not-a-number and infinities", {{nan, inf, -inf}}, false},
        {"no buffers", {}, false},
        {"one quiet sample", {{0, 0, 2e-6f, 0}}, true},
        {"negative sample in the second buffer", {{0, 0}, {0, -0.5f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each buffer points into the case's vector, which lives as long as the cases do, so the
        // list stays valid during the call.
        AudioBufferList list;
        list.count = int(c.buffers.size());
        for (size_t i = 0; i < c.buffers.size(); ++i)
            list.buffers[i] = {1, c.buffers[i].size() * sizeof(float), c.buffers[i].data()};
        EXPECT_EQ(SystemAudioTap::containsSound(list), c.sound);
    }

    // Buffers without data or shorter than one sample are skipped.
    const float loud = 0.5f;
    AudioBufferList skipped;
    skipped.count = 2;
    // The first buffer has a size but no data, and the second holds 3 bytes of a 4-byte float, so
    // neither is read and the 0.5 behind the second goes unseen.
    skipped.buffers[0] = {1, 4, nullptr};
    skipped.buffers[1] = {1, 3, &loud};
    EXPECT_FALSE(SystemAudioTap::containsSound(skipped));
}

} // namespace
