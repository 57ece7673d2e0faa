// The sound server's answer to "who plays now", against a private PulseAudio
// daemon with vt-fake-player processes (playing and paused) as the clients.
// The X server without a window manager comes from this folder's main().
#include "support/PulseServer.h"
#include "support/WaitUntil.h"
#include "surfaces/FakePlayer.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<FakePlayer> startPlayer(const PulseServer& pulse, const QStringList& extra = {})
{
    auto player = std::make_unique<FakePlayer>();
    if (!player->start(pulse, QRect(100, 100, 400, 300), extra)) {
        ADD_FAILURE() << player->errorText().toStdString();
        return nullptr;
    }
    return player;
}

TEST(PlayingProcessesSystemTest, OnlyUncorkedStreamsOfOtherProcessesInTheServersOrder)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    EXPECT_TRUE(SystemAudioSourceWindow::playingProcesses().isEmpty());

    auto first = startPlayer(pulse);
    ASSERT_TRUE(first);
    auto paused = startPlayer(pulse, {QStringLiteral("--paused")});
    ASSERT_TRUE(paused);
    auto second = startPlayer(pulse);
    ASSERT_TRUE(second);
    // Three streams, the paused one corked: it is not playing.
    ASSERT_EQ(pulse.listShort(QStringLiteral("sink-inputs")).size(), 3);
    EXPECT_EQ(SystemAudioSourceWindow::playingProcesses(), (QList<qint64>{first->pid(), second->pid()}));

    first.reset(); // killed: its stream goes with it
    EXPECT_TRUE(waitUntil([&] { return SystemAudioSourceWindow::playingProcesses() == QList<qint64>{second->pid()}; }));
}

TEST(PlayingProcessesSystemTest, AServerThatDoesNotAnswerGivesNoProcesses)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    auto player = startPlayer(pulse);
    ASSERT_TRUE(player);
    ASSERT_EQ(SystemAudioSourceWindow::playingProcesses(), QList<qint64>{player->pid()});

    // Wedged: the bounded wait ends with nothing rather than hanging the main thread.
    ASSERT_TRUE(pulse.pause());
    EXPECT_TRUE(SystemAudioSourceWindow::playingProcesses().isEmpty());
    ASSERT_TRUE(pulse.resume());
    EXPECT_EQ(SystemAudioSourceWindow::playingProcesses(), QList<qint64>{player->pid()});

    pulse.stop();
    EXPECT_TRUE(SystemAudioSourceWindow::playingProcesses().isEmpty());
}

} // namespace
