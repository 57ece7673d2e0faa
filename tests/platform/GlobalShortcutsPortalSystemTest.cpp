// The global shortcut through a GlobalShortcuts portal on a private bus:
// session, binding with the preferred trigger, presses, a trigger changed by
// the user, and every way the portal can be missing or say no.
#include "platform/GlobalShortcutsPortal.h"
#include "support/FakeShortcutsPortal.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Upper bound in milliseconds for each signal wait; a wait returns as soon as its signal comes, so
// the bound only matters when the signal never arrives.
constexpr int waitMs = 10000;
const QString shortcutId = QStringLiteral("toggle-captions");

// Each test gets its own private bus with two connections, one serving the fake portal and one for
// the client, so calls and signals cross a real bus between them.
class GlobalShortcutsPortalSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        // The counter gives each test new connection names; connectToBus with a name already in
        // use hands back that existing connection instead of a fresh one.
        static int serial = 0;
        const QString suffix = QString::number(++serial);
        portalConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-shortcuts-") + suffix);
        clientConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("shortcuts-client-") + suffix);
        ASSERT_TRUE(portalConnection.isConnected());
        ASSERT_TRUE(clientConnection.isConnected());
        client = std::make_unique<GlobalShortcutsPortal>(clientConnection);
    }
    // The client and portal are destroyed while their connections are still open, and only then
    // are the named connections dropped.
    void TearDown() override
    {
        client.reset();
        portal.reset();
        QDBusConnection::disconnectFromBus(portalConnection.name());
        QDBusConnection::disconnectFromBus(clientConnection.name());
    }

    // The portal is made only on demand, so a test can leave the bus without one; publish
    // registers it on the portal connection.
    void publish()
    {
        portal = std::make_unique<FakeShortcutsPortal>();
        ASSERT_TRUE(portal->publish(portalConnection));
    }
    // Binds and waits until the portal has answered one way or the other.
    GlobalShortcutsPortal::State bind()
    {
        QSignalSpy states(client.get(), &GlobalShortcutsPortal::stateChanged);
        client->bind(shortcutId, QStringLiteral("开始或停止字幕"), QStringLiteral("CTRL+ALT+k"));
        // binding and idle are the states before any answer; every other state is final.
        const auto settled = [&] {
            const auto s = client->state();
            return s != GlobalShortcutsPortal::State::binding && s != GlobalShortcutsPortal::State::idle;
        };
        // Each stateChanged restarts the wait; a wait that times out ends the loop, and the state
        // is returned whatever it is then.
        while (!settled() && states.wait(waitMs)) {
        }
        return client->state();
    }

    PrivateBus bus;
    QDBusConnection portalConnection{QString()};
    QDBusConnection clientConnection{QString()};
    std::unique_ptr<FakeShortcutsPortal> portal;
    std::unique_ptr<GlobalShortcutsPortal> client;
};

// The flags are ctrl, alt, shift and logo in that order; the set modifiers are upper-cased and
// joined with '+' before the key, so (true, true, false, false, "k") gives CTRL+ALT+k.
TEST(GlobalShortcutsPortalTriggerTest, TheStoredCombinationInThePortalsNotation)
{
    EXPECT_EQ(GlobalShortcutsPortal::preferredTrigger(true, true, false, false, QStringLiteral("k")),
              QStringLiteral("CTRL+ALT+k"));
    EXPECT_EQ(GlobalShortcutsPortal::preferredTrigger(false, false, true, true, QStringLiteral("space")),
              QStringLiteral("SHIFT+LOGO+space"));
}

TEST_F(GlobalShortcutsPortalSystemTest, CreatesASessionAndBindsOneShortcutWithThePreferredTrigger)
{
    publish();
    // The fake answers with this trigger rather than the preferred one, so trigger() must come
    // from the portal's reply.
    portal->setAssignedTrigger(QStringLiteral("Ctrl+Alt+K"));
    QSignalSpy triggers(client.get(), &GlobalShortcutsPortal::triggerChanged);
    ASSERT_EQ(bind(), GlobalShortcutsPortal::State::bound);
    const QStringList calls = portal->calls();
    // Exactly CreateSession then BindShortcuts; the session call is matched only at its start and
    // end, where its tokens are.
    ASSERT_EQ(calls.size(), 2) << qPrintable(calls.join(QLatin1Char('\n')));
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("CreateSession handle_token=vantorel"))) << qPrintable(calls[0]);
    EXPECT_TRUE(calls[0].endsWith(QStringLiteral("session_handle_token=vantorel_session"))) << qPrintable(calls[0]);
    EXPECT_EQ(calls[1], QStringLiteral("BindShortcuts session toggle-captions description=开始或停止字幕 "
                                       "preferred_trigger=CTRL+ALT+k"));
    EXPECT_EQ(client->trigger(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(triggers.count(), 1);

    // A second bind asks nothing more.
    client->bind(shortcutId, QStringLiteral("x"), QString());
    // Lets any call a second bind might send reach the portal before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(portal->calls().size(), 2);
}

TEST_F(GlobalShortcutsPortalSystemTest, OnlyOurShortcutOfOurSessionIsAPress)
{
    publish();
    ASSERT_EQ(bind(), GlobalShortcutsPortal::State::bound);
    QSignalSpy presses(client.get(), &GlobalShortcutsPortal::activated);
    // The first press is for another id, the second for our id in another session; only the third
    // may give activated.
    ASSERT_TRUE(portal->activate(QStringLiteral("something-else")));
    ASSERT_TRUE(portal->activate(shortcutId, QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/other")));
    ASSERT_TRUE(portal->activate(shortcutId));
    ASSERT_TRUE(presses.wait(waitMs));
    // Pending events are handled after the first press, so a late stray press would still be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count(), 1);
    ASSERT_TRUE(portal->activate(shortcutId));
    ASSERT_TRUE(presses.wait(waitMs));
    EXPECT_EQ(presses.count(), 2);
}

TEST_F(GlobalShortcutsPortalSystemTest, ATriggerChangedInTheDesktopsSettingsIsFollowed)
{
    publish();
    ASSERT_EQ(bind(), GlobalShortcutsPortal::State::bound);
    // With no assigned trigger set, the fake hands back the preferred one.
    EXPECT_EQ(client->trigger(), QStringLiteral("CTRL+ALT+k")) << "the portal took the preferred trigger";
    QSignalSpy triggers(client.get(), &GlobalShortcutsPortal::triggerChanged);
    // A change for another id is ignored, so the wait below can only end on the second change.
    ASSERT_TRUE(portal->changeTrigger(QStringLiteral("something-else"), QStringLiteral("F9")));
    ASSERT_TRUE(portal->changeTrigger(shortcutId, QStringLiteral("Meta+Shift+C")));
    ASSERT_TRUE(triggers.wait(waitMs));
    EXPECT_EQ(client->trigger(), QStringLiteral("Meta+Shift+C"));
    // The user removed the key: no trigger is reported.
    ASSERT_TRUE(portal->changeTrigger(shortcutId, QString()));
    ASSERT_TRUE(triggers.wait(waitMs));
    EXPECT_EQ(client->trigger(), QString());
    // Two changes reached the client, none from the change for the other id.
    EXPECT_EQ(triggers.count(), 2);
}

TEST_F(GlobalShortcutsPortalSystemTest, AMissingOrRefusingPortalBindsNothing)
{
    using State = GlobalShortcutsPortal::State;
    using Refusal = FakeShortcutsPortal::Refusal;
    // Each case: whether a portal is on the bus, its version, how it refuses, then the expected
    // state and number of recorded calls.
    const struct {
        const char* what;
        bool published;
        uint version;
        Refusal refusal;
        State state;
        int calls;
    } cases[] = {
        {"no portal on the bus", false, 1, Refusal::none, State::unavailable, 0},
        {"a portal of version 0", true, 0, Refusal::none, State::unavailable, 0},
        {"the session refused", true, 1, Refusal::sessionRefused, State::refused, 1},
        {"the session call failed", true, 1, Refusal::sessionError, State::refused, 1},
        {"the user cancelled the binding", true, 2, Refusal::bindCancelled, State::refused, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh client and portal per case, so no state or recorded call carries over between
        // cases.
        client = std::make_unique<GlobalShortcutsPortal>(clientConnection);
        portal.reset();
        if (c.published) {
            publish();
            portal->setVersion(c.version);
            portal->setRefusal(c.refusal);
        }
        QSignalSpy presses(client.get(), &GlobalShortcutsPortal::activated);
        EXPECT_EQ(bind(), c.state);
        EXPECT_EQ(client->trigger(), QString());
        if (portal) {
            EXPECT_EQ(portal->calls().size(), c.calls) << qPrintable(portal->calls().join(QLatin1Char('\n')));
            // A press for our id is sent even after a failed bind; it must not give activated.
            portal->activate(shortcutId, QStringLiteral("/org/freedesktop/portal/desktop/session/x/vantorel_session"));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(presses.count(), 0);
    }

    // Without a bus at all.
    GlobalShortcutsPortal offline{QDBusConnection(QStringLiteral("no-such-connection"))};
    offline.bind(shortcutId, QStringLiteral("x"), QString());
    EXPECT_EQ(offline.state(), State::unavailable);
}

} // namespace
