// The permissions page's system-audio row against a private PulseAudio
// daemon: speech playing into the default null sink, silence, and no server.
#include "foundation/ui/VTLabel.h"
#include "onboarding/PermissionDropHelper.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionsPage.h"
#include "support/FakeClock.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

class PermissionsProbeSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    }

    // The live probe; the desktop answers for keys, and the hint panel is our own.
    std::unique_ptr<PermissionsPage> makePage()
    {
        PermissionServices services = PermissionServices::live();
        services.inputMonitoringGranted = [] { return false; };
        services.requestInputMonitoring = [] { return false; };
        services.reinstallHotkey = [] {};
        services.hints = &hints;
        return std::make_unique<PermissionsPage>(std::move(services));
    }

    // Shows the page and waits for its first probe to end.
    QString statusAfterFirstProbe(PermissionsPage& page)
    {
        page.show();
        EXPECT_EQ(page.audio(), PermissionStatus::prompted);
        EXPECT_TRUE(waitUntil([&] { return !page.isProbing(); }, 30s));
        return page.row(PermissionsPage::audioRowId)->statusText();
    }

    QTemporaryDir files;
    PulseServer pulse;
    FakeClock clock;
    PermissionDropHelper hints{clock};
};

TEST_F(PermissionsProbeSystemTest, SpeechPlayingIntoTheDefaultSinkIsAllowed)
{
    const QString sentence = QStringLiteral("Good morning everyone and thank you for joining the meeting.");
    const std::optional<WavFile> speech = FliteSpeech::speak({sentence, sentence, sentence}, files.path(), 0.05);
    ASSERT_TRUE(speech) << "flite failed";
    const QString wav = files.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(speech->write(wav));
    // A short latency keeps the null sink on short blocks, as a sound card is.
    auto player = pulse.play(wav, QString(), 20);
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).size() == 1; }));
    // Until the long block the idle sink rendered ahead runs out, its monitor
    // sends nothing, for up to as long as the probe listens: the speech is
    // playing once it is heard there.
    QProcess monitor;
    monitor.setProcessEnvironment(pulse.environment());
    monitor.start(QStringLiteral("parec"), {QStringLiteral("-d"), PulseServer::defaultSink + QStringLiteral(".monitor"),
                                            QStringLiteral("--latency-msec=20"), QStringLiteral("--format=s16le"),
                                            QStringLiteral("--channels=1"), QStringLiteral("--rate=16000")});
    ASSERT_TRUE(waitUntil([&] {
        const QByteArray data = monitor.readAllStandardOutput();
        return data.count('\0') < data.size();
    })) << "no speech on the sink's monitor";
    monitor.kill();
    monitor.waitForFinished();

    auto page = makePage();
    EXPECT_EQ(statusAfterFirstProbe(*page), QStringLiteral("已允许"));
    EXPECT_EQ(page->audio(), PermissionStatus::granted);
    EXPECT_TRUE(page->warningLabel()->isHidden());
    player->kill();
    player->waitForFinished();
}

TEST_F(PermissionsProbeSystemTest, SilenceLeavesItUnconfirmed)
{
    auto page = makePage();
    EXPECT_EQ(statusAfterFirstProbe(*page), QStringLiteral("还没听到系统声音：播放一段声音后回到这里会再检查。"));
    EXPECT_EQ(page->audio(), PermissionStatus::unconfirmed);
}

TEST_F(PermissionsProbeSystemTest, WithoutASoundServerTheRowSaysWhy)
{
    pulse.stop();
    auto page = makePage();
    const QString line = statusAfterFirstProbe(*page);
    EXPECT_EQ(page->audio(), PermissionStatus::needsSettings);
    EXPECT_TRUE(line.startsWith(QStringLiteral("无法录制系统声音：无法连接声音服务器（PulseAudio 或 PipeWire）："))) << line.toStdString();
    EXPECT_GT(line.size(), QStringLiteral("无法录制系统声音：无法连接声音服务器（PulseAudio 或 PipeWire）：").size());
}

} // namespace
