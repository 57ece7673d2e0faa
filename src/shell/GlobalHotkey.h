#pragma once
// The global hotkey that starts and stops captions from any application: a
// double tap of the left Super key, or a key combination (Ctrl+Alt+K unless the
// settings say otherwise). It needs an X11 session: the combination is a key
// grab on the root window, the double tap listens to XInput2 raw key events.
// In a Wayland session no client can do either; there nothing is grabbed: where
// the desktop offers the GlobalShortcuts portal, one shortcut "toggle-captions"
// is bound through it (the stored combination as its preferred trigger), and
// otherwise the desktop's own shortcut settings run `vantorel --toggle`.
// The portal binding is let go when the application is about to quit.
//
// Process-wide state behind static members; main thread only. The settings are
// read on every use: "hotkeyMode", "hotkeyKeyCode", "hotkeyModifiers".
#include "shell/HotkeyDisplayRevision.h"
#include "shell/HotkeySettings.h"

#include <QString>

#include <functional>

class GlobalShortcutsPortal;
class SettingsStore;

class GlobalHotkey {
public:
    using Mode = HotkeyMode;
    GlobalHotkey() = delete;

    // Removes what is installed, then installs one kind: the double tap when the
    // mode asks for it, input monitoring is granted and the listener starts;
    // otherwise the combination. Raises displayRevision.
    static void reinstall();
    // From now on, each time the application becomes active, reinstalls when
    // the kind expected now differs from the one installed. Idempotent.
    static void watchActivation();
    // Whether the double tap can listen: an X11 session whose display has
    // XInput2 2.0 or later. Nothing to open or ask on Linux.
    static bool requestInputMonitoring();
    static bool inputMonitoringGranted();
    // Whether a global hotkey can exist at all: an X11 session with a display.
    static bool available();

    // The stored settings, checked (see HotkeySettings).
    static Mode mode();
    static quint32 comboKeyCode();
    static quint32 comboModifiers();
    // The combination as a Linux keyboard names it: "Ctrl+Alt+K".
    static QString comboDisplay();
    // The double tap, looked up: "双击左 Super".
    static QString doubleTapDisplay();
    // The hotkey in force as every screen names it (see HotkeyInForce): the
    // portal's trigger, the installed kind, or empty when there is none.
    static QString inForceDisplay();
    // The trigger the desktop's shortcuts portal reports for our shortcut;
    // empty when none is bound. Setting a different one raises displayRevision.
    static QString portalTrigger();
    static void setPortalTrigger(const QString& trigger);
    // "A".."Z", "Space", else "key" and the decimal code.
    static QString keyName(quint32 code);

    // The kind the last reinstall installed (combo before the first one).
    static Mode effectiveMode();
    // The X error of the last grab of the combination (10: another client holds
    // it; 2: no such key), 0 on success, -1 when no hotkey is available.
    static int lastRegisterError();
    static HotkeyDisplayRevision& displayRevision();

    // What a hotkey press runs, posted to the main thread after the event;
    // without one (or after setting an empty one), the shared session's toggle().
    static void setToggleAction(std::function<void()> action);
    // Where the settings are read; null means SettingsStore::standard().
    static void setSettings(SettingsStore* settings);

    // The portal binding uses the named bus connection instead of the session
    // bus; portalForTesting() is the binding once a reinstall made it.
    static void setPortalBusForTesting(const QString& connectionName);
    static GlobalShortcutsPortal* portalForTesting();
    // Waits until the X server has delivered every event caused so far (by
    // another client that has finished, for instance) and runs the toggles
    // they posted.
    static void syncForTesting();
    // Releases everything (grabs, listener, X connection) and returns to the
    // state at process start, display revision included.
    static void resetForTesting();
};
