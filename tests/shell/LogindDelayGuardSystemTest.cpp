// The shutdown and sleep delay against a stand-in for logind on a private bus:
// the lock is held while captions run, a shutdown stops them and lets go once
// the end of the record is written (or logind's delay has passed), a sleep
// pauses them and lets go once the record is written, the wake resumes them.
#include "shell/LogindDelayGuard.h"
#include "shell/SessionEndWait.h"

#include "support/FakeLogin1.h"
#include "support/FakeQuitSession.h"
#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString delayLock = QStringLiteral("shutdown:sleep");
const QString delayMode = QStringLiteral("delay");

class LogindDelayGuardSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), serverName));
        ASSERT_TRUE(server->isConnected());
        ASSERT_TRUE(login1.serve(*server));
    }
    void TearDown() override
    {
        guard.reset();
        end.reset();
        QDBusConnection::disconnectFromBus(clientName);
        server->unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        server.reset();
        QDBusConnection::disconnectFromBus(serverName);
    }

    // The guard on its own connection, once it has read logind's delay.
    void makeGuard(qulonglong delayUSec)
    {
        login1.delayUSec = delayUSec;
        end = std::make_unique<SessionEndWait>(session);
        guard = std::make_unique<LogindDelayGuard>(session, session, *end,
                                                   QDBusConnection::connectToBus(bus.address(), clientName));
        ASSERT_TRUE(waitUntil([&] { return guard->delay() == std::chrono::milliseconds(delayUSec / 1000); }));
    }
    // Captions start: the delay lock is asked for and arrives.
    void startCaptions()
    {
        session.running = true;
        session.paused = false;
        const int before = login1.count(delayLock, delayMode);
        guard->sessionChanged();
        ASSERT_TRUE(waitUntil([&] { return login1.count(delayLock, delayMode) == before + 1 && guard->held(); }));
    }
    int lastLock() const { return login1.latest(delayLock, delayMode); }
    // Returns once the guard's connection has received every announcement
    // emitted so far, and its slots have run: logind's signals and its replies
    // reach one connection in the order logind sent them, so a reply to a call
    // made after them comes after them.
    void deliverAnnouncements()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("InhibitDelayMaxUSec");
        QDBusPendingCallWatcher reply(QDBusConnection(clientName).asyncCall(call));
        ASSERT_TRUE(waitUntil([&] { return reply.isFinished(); }));
        ASSERT_FALSE(reply.isError()) << reply.error().message().toStdString();
        QCoreApplication::processEvents(); // slots posted before the reply's arrival
    }

    const QString serverName = QStringLiteral("login1-server");
    const QString clientName = QStringLiteral("login1-client");
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> server;
    FakeLogin1 login1;
    FakeQuitSession session;
    std::unique_ptr<SessionEndWait> end;
    std::unique_ptr<LogindDelayGuard> guard;
};

} // namespace

TEST_F(LogindDelayGuardSystemTest, HeldWhileCaptionsRun)
{
    makeGuard(5'000'000);
    guard->sessionChanged(); // idle: no lock
    EXPECT_TRUE(login1.requests.isEmpty());

    startCaptions();
    EXPECT_EQ(login1.requests.first(), QStringLiteral("shutdown:sleep|Vantorel|Saving the meeting record|delay"));
    guard->sessionChanged(); // still running: the same lock
    EXPECT_EQ(login1.requests.size(), 1);

    session.running = false;
    guard->sessionChanged();
    EXPECT_FALSE(guard->held());
    EXPECT_TRUE(login1.released(0));
}

TEST_F(LogindDelayGuardSystemTest, ShutdownStopsCaptionsAndLetsGoOnceTheRecordIsWritten)
{
    makeGuard(60'000'000);
    startCaptions();
    const int lock = lastLock();

    Q_EMIT login1.PrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return session.stops == 1; }));
    EXPECT_TRUE(session.pending);
    // The record's end is due before logind stops waiting.
    EXPECT_EQ(session.deadlines, std::vector<std::chrono::milliseconds>{60s});
    guard->sessionChanged(); // the stop's own notice does not let go early
    EXPECT_TRUE(guard->held());
    EXPECT_FALSE(login1.released(lock));

    session.work.open();
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }));
    EXPECT_FALSE(guard->held());
    EXPECT_EQ(login1.count(delayLock, delayMode), 1); // not taken again while shutting down

    // Called off: the lock follows the captions again.
    Q_EMIT login1.PrepareForShutdown(false);
    startCaptions();
}

TEST_F(LogindDelayGuardSystemTest, ShutdownGoesOnWhenTheRecordTakesLongerThanLogindWaits)
{
    makeGuard(200'000);
    startCaptions();
    const int lock = lastLock();
    Q_EMIT login1.PrepareForShutdown(true);
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }));
    EXPECT_EQ(session.stops, 1);
    EXPECT_TRUE(session.pending); // the work goes on; the shutdown does not wait for it
    session.work.open();
}

TEST_F(LogindDelayGuardSystemTest, SleepPausesAndSavesAndTheWakeResumes)
{
    makeGuard(60'000'000);
    session.saveWaits = true;
    startCaptions();
    const int lock = lastLock();

    Q_EMIT login1.PrepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return session.pauses == 1; }));
    EXPECT_EQ(session.stops, 0);
    EXPECT_FALSE(login1.released(lock)); // the record is still being written
    session.save.open();
    ASSERT_TRUE(waitUntil([&] { return login1.released(lock); }));
    EXPECT_EQ(session.saves, 1);
    guard->sessionChanged(); // asleep: not taken again
    EXPECT_EQ(login1.count(delayLock, delayMode), 1);

    Q_EMIT login1.PrepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return session.resumes == 1 && login1.count(delayLock, delayMode) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return guard->held(); }));
    EXPECT_FALSE(session.paused);
}

TEST_F(LogindDelayGuardSystemTest, SleepKeepsTheUsersPauseAndIdleSessionsAlone)
{
    makeGuard(60'000'000);
    startCaptions();
    session.paused = true; // the user's own pause
    Q_EMIT login1.PrepareForSleep(true);
    ASSERT_TRUE(waitUntil([&] { return login1.released(lastLock()); }));
    EXPECT_EQ(session.pauses, 0);
    EXPECT_EQ(session.saves, 1);
    Q_EMIT login1.PrepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return login1.count(delayLock, delayMode) == 2; }));
    EXPECT_EQ(session.resumes, 0); // still the user's pause
    ASSERT_TRUE(waitUntil([&] { return guard->held(); }));

    session.running = false;
    guard->sessionChanged();
    ASSERT_TRUE(waitUntil([&] { return login1.released(lastLock()); }));
    const int locks = login1.count(delayLock, delayMode);
    Q_EMIT login1.PrepareForSleep(true);
    Q_EMIT login1.PrepareForShutdown(true);
    ASSERT_NO_FATAL_FAILURE(deliverAnnouncements());
    // Idle: nothing to pause, stop, save or finish, and no lock taken.
    EXPECT_EQ(session.pauses, 0);
    EXPECT_EQ(session.stops, 0);
    EXPECT_EQ(session.saves, 1);
    EXPECT_TRUE(session.deadlines.empty());
    EXPECT_EQ(login1.count(delayLock, delayMode), locks);
    EXPECT_FALSE(guard->held());
}

TEST(LogindDelayGuard, WithoutASystemBusNothingChanges)
{
    FakeQuitSession session;
    SessionEndWait end(session);
    LogindDelayGuard guard(session, session, end, QDBusConnection(QStringLiteral("no-such-connection")));
    session.running = true;
    guard.sessionChanged();
    EXPECT_FALSE(guard.held());
    guard.prepareForShutdown(true); // never arrives without a bus; harmless if it did
    EXPECT_EQ(session.stops, 1);
}
