// The global hotkey on a private Xvfb, with keys typed by xdotool: the
// combination grab, the double tap of the left Super key, a combination held by
// another client, and a Wayland session where nothing is grabbed.
#include "platform/SettingsStore.h"
#include "platform/X11ErrorTrap.h"
#include "shell/GlobalHotkey.h"
#include "support/HotkeyServerTest.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

class GlobalHotkeySystemTest : public HotkeyServerTest {
protected:
    // Types keys with xdotool and counts the toggles they caused.
    int press(const std::vector<std::string>& xdotoolArguments)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), xdotoolArguments.begin(), xdotoolArguments.end());
        const int before = toggles;
        EXPECT_TRUE(server.run(argv));
        GlobalHotkey::syncForTesting();
        return toggles - before;
    }
    void storeCombo(int keyCode, int modifiers) { storeHotkey("combo", keyCode, modifiers); }
};

TEST_F(GlobalHotkeySystemTest, CombinationTogglesOnceAlsoWithNumLockOn)
{
    storeHotkey("combo");
    EXPECT_TRUE(GlobalHotkey::available());
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::combo);
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), 0);
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 1);
    EXPECT_EQ(press({"key", "k"}), 0);
    EXPECT_EQ(press({"key", "ctrl+k"}), 0);
    EXPECT_EQ(press({"key", "ctrl+alt+shift+k"}), 0);
    // Held down: the key repeats, the toggle does not.
    EXPECT_EQ(press({"keydown", "ctrl+alt+k", "keydown", "k", "keydown", "k", "keyup", "ctrl+alt+k"}), 1);
    ASSERT_TRUE(server.run({"xdotool", "key", "Num_Lock"}));
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 1);
    ASSERT_TRUE(server.run({"xdotool", "key", "Caps_Lock"}));
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 1);
}

TEST_F(GlobalHotkeySystemTest, ReinstallMovesTheGrabToTheStoredCombination)
{
    QSignalSpy revisions(&GlobalHotkey::displayRevision(), &HotkeyDisplayRevision::valueChanged);
    storeCombo(40, 6144);
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 1);
    storeCombo(1, 4096 | 512); // Ctrl+Shift+S
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 1); // stored, not yet reinstalled
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 2);
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 0);
    EXPECT_EQ(press({"key", "ctrl+shift+s"}), 1);
    EXPECT_EQ(GlobalHotkey::comboDisplay(), QStringLiteral("Ctrl+Shift+S"));

    // A key outside the table cannot be grabbed.
    storeCombo(18, 4096);
    GlobalHotkey::reinstall();
    EXPECT_NE(GlobalHotkey::lastRegisterError(), 0);
    EXPECT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::combo);
    EXPECT_EQ(press({"key", "ctrl+shift+s"}), 0);
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 3);
    EXPECT_EQ(revisions.count(), 3);
}

TEST_F(GlobalHotkeySystemTest, DoubleTapOfTheLeftSuperKey)
{
    storeHotkey("doubleCommand");
    EXPECT_TRUE(GlobalHotkey::requestInputMonitoring());
    GlobalHotkey::reinstall();
    ASSERT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::doubleCommand);
    // The detector's windows (a tap under 0.3 s, a pair within 0.4 s) are
    // checked on given times by its unit test; here the keys only need to
    // reach it. A pair is typed by one xdotool run with 10 ms between events,
    // far inside both windows however late a loaded machine runs it; the taps
    // of a pair too slow are 0.6 s apart, which load can only lengthen.
    const std::string quick = "20";
    EXPECT_EQ(press({"key", "--delay", quick, "Super_L", "Super_L"}), 1);
    EXPECT_EQ(press({"key", "--delay", quick, "shift+Super_L", "shift+Super_L"}), 0);
    EXPECT_EQ(press({"keydown", "Super_L", "keyup", "Super_L", "sleep", "0.6", "keydown", "Super_L", "keyup", "Super_L"}),
              0);
    EXPECT_EQ(press({"key", "--delay", quick, "Super_R", "Super_R"}), 0);
    EXPECT_EQ(press({"key", "--delay", quick, "Super_L", "c", "Super_L"}), 1); // typing between taps keeps the pair
    EXPECT_EQ(press({"key", "--delay", quick, "Super_L", "Shift_L", "Super_L"}), 0);
    // Nothing is grabbed meanwhile: the combination does nothing.
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 0);
}

TEST_F(GlobalHotkeySystemTest, CombinationHeldByAnotherClient)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_k), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    storeCombo(40, 6144);
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), 10); // BadAccess
    EXPECT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::combo);
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 0);

    // Once the other client lets go, the next reinstall gets it.
    XCloseDisplay(other);
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), 0);
    EXPECT_EQ(press({"key", "ctrl+alt+k"}), 1);
}

TEST_F(GlobalHotkeySystemTest, WaylandSessionGrabsNothing)
{
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    storeCombo(40, 6144);
    GlobalHotkey::reinstall();
    const bool available = GlobalHotkey::available();
    const bool granted = GlobalHotkey::requestInputMonitoring();
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(available);
    EXPECT_FALSE(granted);
    EXPECT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::combo);
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), -1);
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 1);

    // Nothing held: another client can grab the combination.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    {
        X11ErrorTrap trap(other);
        XGrabKey(other, XKeysymToKeycode(other, XK_k), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
                 GrabModeAsync, GrabModeAsync);
        EXPECT_EQ(trap.sync(), 0);
    }
    XCloseDisplay(other);
    EXPECT_EQ(toggles, 0);
}

TEST_F(GlobalHotkeySystemTest, ActivationReinstallsWhenTheExpectedKindDiffers)
{
    storeCombo(40, 6144);
    GlobalHotkey::reinstall();
    GlobalHotkey::watchActivation();
    GlobalHotkey::watchActivation(); // idempotent
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive); // combo expected and installed
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 1);

    storeHotkey("doubleCommand");
    Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 1);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), 2); // once, despite two watch calls
    EXPECT_EQ(GlobalHotkey::effectiveMode(), GlobalHotkey::Mode::doubleCommand);
    EXPECT_EQ(press({"key", "--delay", "150", "Super_L", "Super_L"}), 1);
}

} // namespace
