// The sleep inhibitor against a stand-in for logind on a private bus.
#include "session/lifecycle/ActivityToken.h"

#include "support/FakeLogin1.h"
#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// Serves a fake logind on a private D-Bus and drives the token through a separate client
// connection. begin requests a blocking sleep and idle inhibitor, and the token counts as held
// only after the reply arrives. A second begin while held requests nothing, and end releases the
// lock. An end that comes before the reply makes the lock drop when the reply arrives. On an
// unconnected bus, begin never holds.
TEST(ActivityToken, HoldsTheLogindLockUntilEnd)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("login1-server"));
    ASSERT_TRUE(server.isConnected());
    FakeLogin1 login1;
    ASSERT_TRUE(login1.serve(server));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("login1-client"));

    {
        ActivityToken token(client);
        token.begin(QStringLiteral("Live captions"));
        ASSERT_TRUE(waitUntil([&] { return token.held(); }));
        EXPECT_EQ(login1.requests, QStringList{QStringLiteral("sleep:idle|Vantorel|Live captions|block")});
        token.begin(QStringLiteral("Live captions")); // already held: no second lock
        EXPECT_FALSE(login1.released(0));

        token.end();
        EXPECT_FALSE(token.held());
        EXPECT_TRUE(login1.released(0));

        // ended before the answer arrived: the lock is dropped on arrival
        token.begin(QStringLiteral("Live captions"));
        token.end();
        ASSERT_TRUE(waitUntil([&] { return login1.readEnds.size() == 2 && login1.released(1); }));
        EXPECT_FALSE(token.held());
    }
    // Teardown closes the client first, then unregisters the fake object before closing its server
    // connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("login1-client"));
    server.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("login1-server"));
}

TEST(ActivityToken, WithoutABusCaptionsGoOn)
{
    // A connection name that was never opened gives an unconnected bus. begin and end still
    // return, and nothing is held.
    ActivityToken token(QDBusConnection(QStringLiteral("no-such-connection")));
    token.begin(QStringLiteral("Live captions"));
    EXPECT_FALSE(token.held());
    token.end();
    EXPECT_FALSE(token.held());
}

} // namespace

