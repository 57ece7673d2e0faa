#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "foundation/L10n.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class AudioTapErrorTest : public TempHomeTest {
protected:
    void setLanguage(const QString& code) { L10n::setUiLanguage(code); }
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST_F(AudioTapErrorTest, DescriptionsAreLookedUpAndFilledWhenRead)
{
    const auto permission = AudioTapError::permissionOrTapCreation(6);
    const auto device = AudioTapError::device(AudioTapError::stepStartStream, -3);

    EXPECT_EQ(permission.localizedDescription(),
              QStringLiteral("无法捕获系统音频（错误 6）。可能还没允许「系统录音」权限。"));
    EXPECT_EQ(device.localizedDescription(), QStringLiteral("启动聚合设备失败：-3"));
    EXPECT_STREQ(device.what(), "启动聚合设备失败：-3");

    setLanguage(QStringLiteral("en"));
    EXPECT_EQ(device.localizedDescription(), QStringLiteral("Starting the aggregate device failed: -3"));
    EXPECT_EQ(device.step(), AudioTapError::stepStartStream) << "the step is kept untranslated";
    EXPECT_EQ(AudioTapError::permissionOrTapCreation(6).localizedDescription(),
              QStringLiteral("Cannot capture system audio (error 6). System audio recording may not be allowed yet."));
    EXPECT_EQ(permission.kind(), AudioTapError::Kind::PermissionOrTapCreation);
    EXPECT_EQ(device.kind(), AudioTapError::Kind::Device);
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
    skipped.buffers[0] = {1, 4, nullptr};
    skipped.buffers[1] = {1, 3, &loud};
    EXPECT_FALSE(SystemAudioTap::containsSound(skipped));
}

} // namespace
