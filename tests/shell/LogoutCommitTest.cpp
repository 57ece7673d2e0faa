// The session manager's commit-data request at log-out: it returns once the
// end of the record is written, never later than its bound, and at once when
// captions are idle.
#include "shell/LogoutCommit.h"
#include "shell/SessionEndWait.h"

#include "support/FakeQuitSession.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(LogoutCommit, WaitsForTheRecordWithCaptionsStopped)
{
    FakeQuitSession session;
    session.running = true;
    SessionEndWait end(session);
    LogoutCommit commit(end, 60s);
    bool openedWhileWaiting = false;
    QTimer::singleShot(0, [&] {
        openedWhileWaiting = session.pending && session.stops == 1;
        session.work.open();
    });
    commit.commitData();
    EXPECT_TRUE(openedWhileWaiting);
    EXPECT_FALSE(session.pending);
    EXPECT_FALSE(end.waiting());
    // The record's end was due within the log-out's bound.
    EXPECT_EQ(session.deadlines, std::vector<std::chrono::milliseconds>{60s});
}

TEST(LogoutCommit, NeverWaitsPastItsBound)
{
    FakeQuitSession session;
    session.running = true;
    SessionEndWait end(session);
    LogoutCommit commit(end, 50ms);
    QElapsedTimer waited;
    waited.start();
    commit.commitData();
    EXPECT_GE(waited.elapsed(), 50);
    EXPECT_EQ(session.stops, 1);
    EXPECT_TRUE(session.pending); // still being written; the log-out goes on
    EXPECT_FALSE(end.waiting());
    session.work.open();
}

TEST(LogoutCommit, IdleAnswersAtOnce)
{
    FakeQuitSession session;
    SessionEndWait end(session);
    LogoutCommit commit(end, 60s);
    commit.commitData();
    EXPECT_EQ(session.stops, 0);
    EXPECT_FALSE(end.waiting());
    EXPECT_TRUE(session.deadlines.empty()); // nothing to finish

    // A stop's work from before is still waited for.
    session.pending = true;
    QTimer::singleShot(0, [&] { session.work.open(); });
    commit.commitData();
    EXPECT_EQ(session.stops, 0);
    EXPECT_FALSE(session.pending);
    EXPECT_EQ(session.deadlines, std::vector<std::chrono::milliseconds>{60s}); // also for that work
}
