/*
 * Picks the footer line: the binding instructions when no hotkey is in force, the double-tap text
 * on its own when that is what is in force, and otherwise the combination after a prefix.
 */
#include "shell/traypanel/HotkeyFooterText.h"

#include "foundation/L10n.h"

namespace HotkeyFooterText {

QString of(const QString& inForce, const QString& doubleTap)
{
    if (inForce.isEmpty())
        return trAny(QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
    if (inForce == doubleTap)
        return doubleTap;
    return trAny(QStringLiteral("快捷键：%@"), {inForce});
}

} // namespace HotkeyFooterText
