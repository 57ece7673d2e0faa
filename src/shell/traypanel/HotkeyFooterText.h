#pragma once
// The hotkey part of the tray panel's footer: the combination in force, the
// double tap, or, where no global hotkey can exist (no X11 display: Wayland),
// how to bind `vantorel --toggle` in the desktop's own settings. Any thread.
#include "shell/HotkeySettings.h"

#include <QString>

namespace HotkeyFooterText {
// `inForce` is the hotkey in force (HotkeyInForce::name), empty when there is
// none; the double tap (`doubleTap`, looked up) stands alone.
QString of(const QString& inForce, const QString& doubleTap);
} // namespace HotkeyFooterText
