#pragma once
// The one rule for naming the hotkey that starts and stops captions, used by
// every screen that names it (home page, help, first run, tray panel,
// settings). Pure; any thread.
#include "shell/HotkeySettings.h"

#include <QString>

namespace HotkeyInForce {

// What starts and stops captions from any application right now:
// - a shortcut bound through the desktop's GlobalShortcuts portal: the trigger
//   the portal reports (`portalTrigger`, empty while it reports none);
// - else, where a global hotkey can exist (an X11 session), the kind the last
//   reinstall installed: `combo` or `doubleTap`;
// - else nothing: an empty text. Screens then say how to bind
//   `vantorel --toggle` in the desktop's own shortcut settings.
QString name(bool x11Available, HotkeyMode effectiveMode, const QString& combo, const QString& doubleTap,
             const QString& portalTrigger);

} // namespace HotkeyInForce
