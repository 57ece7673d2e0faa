/*
 * Decides one key press through a fixed chain of early returns. Lone modifier keys pass on, Escape
 * cancels whatever the modifiers, a press with no modifier bits passes on, then three refusals are
 * checked, and only then is the combination stored.
 */
#include "mainwindow/settings/HotkeyRecorderRules.h"

#include "shell/HotkeyKeys.h"

namespace HotkeyRecorderRules {

namespace {
bool modifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// Keys the desktop keeps for itself with Super alone.
bool reservedWithSuper(int key)
{
    switch (key) {
    case Qt::Key_Q:
    case Qt::Key_W:
    case Qt::Key_H:
    case Qt::Key_M:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Comma:
        return true;
    default:
        return false;
    }
}

Decision refuse(const char* warning)
{
    return {Outcome::refuse, QString::fromUtf8(warning)};
}
} // namespace

Decision decide(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifierKey(key))
        return {};
    if (key == Qt::Key_Escape)
        return {Outcome::cancel, {}};
    const quint32 mask = HotkeyKeys::fromQtModifiers(modifiers);
    // A press with no modifier is ordinary typing, so it passes on and recording never swallows
    // plain keys.
    if (mask == 0)
        return {};
    // Only Super alone is checked against the reserved keys. Super+Q is refused, while
    // Ctrl+Super+Q has a mask other than command and goes on.
    if (mask == HotkeyKeys::command && reservedWithSuper(key))
        return refuse("这个组合被系统占用，换一个");
    // Shift+A has none of these three bits, so it is refused.
    if ((mask & (HotkeyKeys::control | HotkeyKeys::option | HotkeyKeys::command)) == 0)
        return refuse("Shift 需要和 Ctrl、Alt 或 Super 一起用");
    // A key that HotkeyKeys does not know is refused. A known key is stored under its HotkeyKeys
    // code, not under Qt's key value.
    const HotkeyKey* known = HotkeyKeys::byQtKey(key);
    if (!known)
        return refuse("这个键不能用作快捷键，换一个");
    return {Outcome::store, QString(), known->code, mask};
}

QString hint(bool recording)
{
    return recording ? QStringLiteral("按 Esc 取消") : QStringLiteral("需含 Ctrl、Alt、Super 中至少一个");
}

} // namespace HotkeyRecorderRules
