// The tap over a capture of no server (the capture's test seam): the loss of
// the server, reported from another thread as libpulse's thread reports it,
// reaches a running tap once, and never a stopped or destroyed one, even
// while something else still holds the capture (as a finished start's future
// does until its watcher is deleted).
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/MonitorCapture.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <pulse/def.h>
#include <thread>

namespace {

class SystemAudioTapTest : public ::testing::Test {
protected:
    std::shared_ptr<MonitorCapture> held; // the capture's other holder
    std::atomic<int> blockCalls{0};
    QStringList interruptions;

    std::unique_ptr<SystemAudioTap> startedTap()
    {
        auto tap = std::make_unique<SystemAudioTap>();
        tap->setCaptureOpener([this](MonitorCapture::Block block, bool) {
            AudioFormat format;
            format.sampleRate = MonitorCapture::requestedSampleRate;
            format.channels = MonitorCapture::requestedChannels;
            format.sampleType = SampleType::Float32;
            format.interleaved = true;
            held = MonitorCapture::unconnected(std::move(block), format);
            return held;
        });
        tap->onInterrupted = [this](const QString& text) { interruptions.append(text); };
        runTask(tap->start([this](const AudioBufferList&, const AudioFormat&) { ++blockCalls; }));
        return tap;
    }

    // As libpulse's thread does, then lets the main thread handle what it queued.
    void loseTheServer()
    {
        std::thread([capture = held] { capture->reportServerLoss(PA_ERR_CONNECTIONTERMINATED); }).join();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(SystemAudioTapTest, TheLossOfTheServerReachesARunningTapOnce)
{
    const auto tap = startedTap();
    ASSERT_TRUE(tap->isRunning());
    loseTheServer();
    loseTheServer();
    ASSERT_EQ(interruptions.size(), 1);
    EXPECT_EQ(interruptions.first(), QStringLiteral("系统音频捕获中断：")
                                         + AudioTapError::describeStatus(PA_ERR_CONNECTIONTERMINATED));
    EXPECT_TRUE(tap->isInterrupted());
    EXPECT_TRUE(tap->isRunning()) << "the owner stops it";
    tap->stop();
    EXPECT_FALSE(tap->isInterrupted());
}

TEST_F(SystemAudioTapTest, ALossReportedAfterStopOrDestructionReachesNoTap)
{
    const struct {
        const char* name;
        void (*end)(std::unique_ptr<SystemAudioTap>&);
    } endings[] = {
        {"stop", [](std::unique_ptr<SystemAudioTap>& tap) { tap->stop(); }},
        {"destruction", [](std::unique_ptr<SystemAudioTap>& tap) { tap.reset(); }},
        {"stop, then destruction", [](std::unique_ptr<SystemAudioTap>& tap) { tap->stop(); tap.reset(); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        interruptions.clear();
        auto tap = startedTap();
        ASSERT_TRUE(tap->isRunning());
        ending.end(tap);
        ASSERT_TRUE(held);
        loseTheServer();
        EXPECT_TRUE(interruptions.isEmpty());
        EXPECT_FALSE(held->isInterrupted()) << "a closed capture reports nothing";
        if (tap)
            EXPECT_FALSE(tap->isRunning());
        held.reset();
    }
    EXPECT_EQ(blockCalls, 0);
}

} // namespace
