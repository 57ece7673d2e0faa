/*
 * Names the hotkey in force by precedence: a portal trigger wins, no X11 gives empty, else the
 * installed kind's name.
 */
#include "shell/HotkeyInForce.h"

namespace HotkeyInForce {

QString name(bool x11Available, HotkeyMode effectiveMode, const QString& combo, const QString& doubleTap,
             const QString& portalTrigger)
{
    if (!portalTrigger.isEmpty())
        return portalTrigger;
    if (!x11Available)
        return {};
    return effectiveMode == HotkeyMode::combo ? combo : doubleTap;
}

} // namespace HotkeyInForce
