#pragma once
// The hotkey part of the tray panel's footer: the combination in force, the
// double tap, or, where no global hotkey can exist (no X11 display: Wayland),
// how to bind `vantorel --toggle` in the desktop's own settings. Any thread.
#include "shell/HotkeySettings.h"

#include <QString>

namespace HotkeyFooterText {
// `combo` and `doubleTap` are the displays of the two kinds (looked up).
QString of(bool available, HotkeyMode effectiveMode, const QString& combo, const QString& doubleTap);
} // namespace HotkeyFooterText
