#include "shell/traypanel/HotkeyFooterText.h"

#include "foundation/L10n.h"

namespace HotkeyFooterText {

QString of(bool available, HotkeyMode effectiveMode, const QString& combo, const QString& doubleTap)
{
    if (!available)
        return trAny(QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
    if (effectiveMode == HotkeyMode::combo)
        return trAny(QStringLiteral("快捷键：%@"), {combo});
    return doubleTap;
}

} // namespace HotkeyFooterText
