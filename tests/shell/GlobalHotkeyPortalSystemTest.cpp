// The global hotkey in a Wayland session whose desktop offers the
// GlobalShortcuts portal (a fake one on a private bus): the reinstall binds
// "toggle-captions" with the stored combination as the preferred trigger, a
// press toggles captions, and every screen names the trigger the portal
// reports. Without the portal nothing is named, as before. The binding goes
// when the application is about to quit.
#include "platform/GlobalShortcutsPortal.h"
#include "platform/SettingsStore.h"
#include "shell/GlobalHotkey.h"
#include "shell/traypanel/HotkeyFooterText.h"
#include "support/FakeShortcutsPortal.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class GlobalHotkeyPortalSystemTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        wayland = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        static int serial = 0;
        const QString suffix = QString::number(++serial);
        portalConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-shortcuts-") + suffix);
        clientName = QStringLiteral("hotkey-client-") + suffix;
        ASSERT_TRUE(QDBusConnection::connectToBus(bus.address(), clientName).isConnected());
        store = std::make_unique<SettingsStore>(tempHome.configHome() + QStringLiteral("/hotkey.json"));
        GlobalHotkey::resetForTesting();
        GlobalHotkey::setSettings(store.get());
        GlobalHotkey::setToggleAction([this] { ++toggles; });
        GlobalHotkey::setPortalBusForTesting(clientName);
    }
    void TearDown() override
    {
        GlobalHotkey::resetForTesting();
        GlobalHotkey::setSettings(nullptr);
        GlobalHotkey::setToggleAction({});
        portal.reset();
        QDBusConnection::disconnectFromBus(portalConnection.name());
        QDBusConnection::disconnectFromBus(clientName);
        if (wayland.isNull())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", wayland);
        TempHomeTest::TearDown();
    }
    void publish()
    {
        portal = std::make_unique<FakeShortcutsPortal>();
        ASSERT_TRUE(portal->publish(portalConnection));
    }
    static bool settled()
    {
        GlobalShortcutsPortal* p = GlobalHotkey::portalForTesting();
        return p && p->state() != GlobalShortcutsPortal::State::idle
            && p->state() != GlobalShortcutsPortal::State::binding;
    }

    QByteArray wayland;
    PrivateBus bus;
    QDBusConnection portalConnection{QString()};
    QString clientName;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<FakeShortcutsPortal> portal;
    int toggles = 0;
};

TEST_F(GlobalHotkeyPortalSystemTest, TheBoundShortcutTogglesAndIsNamedByItsTrigger)
{
    publish();
    store->setValue(QStringLiteral("hotkeyMode"), QStringLiteral("combo"));
    store->setValue(QStringLiteral("hotkeyKeyCode"), 8);      // C
    store->setValue(QStringLiteral("hotkeyModifiers"), 4608); // Ctrl+Shift
    portal->setAssignedTrigger(QStringLiteral("Ctrl+Shift+C"));
    ASSERT_FALSE(GlobalHotkey::available());
    GlobalHotkey::reinstall(); // what the shell does at start
    ASSERT_TRUE(waitUntil([] { return settled(); }));
    ASSERT_EQ(GlobalHotkey::portalForTesting()->state(), GlobalShortcutsPortal::State::bound);
    ASSERT_EQ(portal->calls().size(), 2);
    EXPECT_TRUE(portal->calls()[1].endsWith(QStringLiteral("preferred_trigger=CTRL+SHIFT+c")))
        << qPrintable(portal->calls()[1]);
    ASSERT_TRUE(waitUntil([] { return GlobalHotkey::inForceDisplay() == QLatin1String("Ctrl+Shift+C"); }));
    EXPECT_EQ(HotkeyFooterText::of(GlobalHotkey::inForceDisplay(), GlobalHotkey::doubleTapDisplay()),
              QStringLiteral("快捷键：Ctrl+Shift+C"));

    // A press toggles, once per press.
    ASSERT_TRUE(portal->activate(QStringLiteral("toggle-captions")));
    ASSERT_TRUE(waitUntil([&] { return toggles == 1; }));
    ASSERT_TRUE(portal->activate(QStringLiteral("toggle-captions")));
    ASSERT_TRUE(waitUntil([&] { return toggles == 2; }));

    // The user picks another key in the desktop's settings; a reinstall binds nothing again.
    const int revision = GlobalHotkey::displayRevision().value();
    ASSERT_TRUE(portal->changeTrigger(QStringLiteral("toggle-captions"), QStringLiteral("Meta+F9")));
    ASSERT_TRUE(waitUntil([] { return GlobalHotkey::inForceDisplay() == QLatin1String("Meta+F9"); }));
    EXPECT_GT(GlobalHotkey::displayRevision().value(), revision);
    GlobalHotkey::reinstall();
    QCoreApplication::processEvents();
    EXPECT_EQ(portal->calls().size(), 2);
    EXPECT_EQ(GlobalHotkey::inForceDisplay(), QStringLiteral("Meta+F9"));
}

TEST_F(GlobalHotkeyPortalSystemTest, TheBindingGoesWhenTheApplicationIsAboutToQuit)
{
    publish();
    GlobalHotkey::reinstall();
    ASSERT_TRUE(waitUntil([] { return settled(); }));
    ASSERT_EQ(GlobalHotkey::portalForTesting()->state(), GlobalShortcutsPortal::State::bound);

    // The application's event loop ends as the program's does; on its way out
    // it announces the quit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    ASSERT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(GlobalHotkey::portalForTesting(), nullptr);
    // Nothing binds again while the application ends.
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::portalForTesting(), nullptr);
    EXPECT_EQ(portal->calls().size(), 2);
}

TEST_F(GlobalHotkeyPortalSystemTest, WithoutThePortalNothingIsNamed)
{
    GlobalHotkey::reinstall();
    ASSERT_TRUE(waitUntil([] { return settled(); }));
    EXPECT_EQ(GlobalHotkey::portalForTesting()->state(), GlobalShortcutsPortal::State::unavailable);
    EXPECT_EQ(GlobalHotkey::inForceDisplay(), QString());
    EXPECT_EQ(HotkeyFooterText::of(GlobalHotkey::inForceDisplay(), GlobalHotkey::doubleTapDisplay()),
              QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
    EXPECT_EQ(toggles, 0);
}

} // namespace
