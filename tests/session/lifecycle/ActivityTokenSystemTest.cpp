// The sleep inhibitor against a stand-in for logind on a private bus.
#include "session/lifecycle/ActivityToken.h"

#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Hands out the write end of a pipe per lock and keeps the read end, like logind.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList requests;
    QList<int> readEnds;
    ~FakeLogin1() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }
    // True once every holder of lock `index` closed it.
    bool released(int index) const
    {
        pollfd p{readEnds.at(index), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        char c;
        return ::read(readEnds.at(index), &c, 1) == 0;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        requests.append(QStringList{what, who, why, mode}.join(u'|'));
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        readEnds.append(fds[0]);
        QDBusUnixFileDescriptor lock(fds[1]); // a duplicate travels to the caller
        ::close(fds[1]);
        return lock;
    }
};

TEST(ActivityToken, HoldsTheLogindLockUntilEnd)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("login1-server"));
    ASSERT_TRUE(server.isConnected());
    FakeLogin1 login1;
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                      QDBusConnection::ExportAllSlots));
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
    QDBusConnection::disconnectFromBus(QStringLiteral("login1-client"));
    server.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("login1-server"));
}

TEST(ActivityToken, WithoutABusCaptionsGoOn)
{
    ActivityToken token(QDBusConnection(QStringLiteral("no-such-connection")));
    token.begin(QStringLiteral("Live captions"));
    EXPECT_FALSE(token.held());
    token.end();
    EXPECT_FALSE(token.held());
}

} // namespace

#include "ActivityTokenSystemTest.moc"
