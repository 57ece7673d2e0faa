// When a quit request ends the application: at once, or after the end-of-session work.
#include "shell/QuitController.h"
#include "shell/QuitSession.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace {
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// A session whose stop may start a drain; the drain ends when the test opens the gate.
class FakeQuitSession final : public QuitSession {
public:
    bool running = false;
    bool pending = false;
    bool stopStartsDrain = false;
    bool workFails = false;
    int stops = 0;
    Gate gate;

    bool active() const override { return running; }
    void stop() override
    {
        ++stops;
        running = false;
        if (stopStartsDrain)
            pending = true;
    }
    bool hasPendingWork() const override { return pending; }
    QCoro::Task<> pendingWorkFinished() override
    {
        co_await qCoro(&gate, &Gate::opened);
        pending = false;
        if (workFails)
            throw std::runtime_error("summary save failed");
    }
};

// The awaiting side resumes on the next turn of the event loop.
void open(Gate& gate)
{
    Q_EMIT gate.opened();
    QCoreApplication::processEvents();
}

struct Rig {
    FakeQuitSession session;
    int terminations = 0;
    QuitController quit{session, [this] { ++terminations; }};
};
} // namespace

TEST(QuitController, IdleWithoutWorkEndsAtOnce)
{
    Rig rig;
    EXPECT_EQ(rig.quit.requestQuit(), QuitController::Reply::terminateNow);
    EXPECT_EQ(rig.terminations, 1);
    EXPECT_EQ(rig.session.stops, 0);
}

TEST(QuitController, RunningSessionIsStoppedAndItsDrainAwaited)
{
    // The stop's own end-of-session work is registered only after the drain:
    // the quit must wait for it, not only for work registered before.
    Rig rig;
    rig.session.running = true;
    rig.session.stopStartsDrain = true;
    EXPECT_EQ(rig.quit.requestQuit(), QuitController::Reply::terminateLater);
    EXPECT_EQ(rig.session.stops, 1);
    EXPECT_EQ(rig.terminations, 0);
    EXPECT_TRUE(rig.quit.waitingForTermination());
    open(rig.session.gate);
    EXPECT_EQ(rig.terminations, 1);
}

TEST(QuitController, PendingWorkDefersUntilItEndsEvenWhenItFails)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing work" : "work succeeds");
        Rig rig;
        rig.session.pending = true;
        rig.session.workFails = fails;
        EXPECT_EQ(rig.quit.requestQuit(), QuitController::Reply::terminateLater);
        EXPECT_EQ(rig.session.stops, 0);
        EXPECT_EQ(rig.terminations, 0);
        open(rig.session.gate);
        EXPECT_EQ(rig.terminations, 1);
    }
}

TEST(QuitController, SecondRequestWhileWaitingEndsAtOnceAndOnlyOnce)
{
    Rig rig;
    rig.session.pending = true;
    EXPECT_EQ(rig.quit.requestQuit(), QuitController::Reply::terminateLater);
    EXPECT_EQ(rig.quit.requestQuit(), QuitController::Reply::terminateNow);
    EXPECT_EQ(rig.terminations, 1);
    open(rig.session.gate);
    EXPECT_EQ(rig.terminations, 1);
}

#include "QuitControllerTest.moc"
