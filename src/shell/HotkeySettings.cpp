/*
 * Reads the three hotkey settings as JSON values and checks them, falling back to the defaults for
 * anything out of shape. The SettingsStore overloads only fetch the keys and pass them to the
 * QJsonValue overloads.
 */
#include "shell/HotkeySettings.h"

#include "platform/SettingsStore.h"
#include "shell/HotkeyKeys.h"

#include <cmath>
#include <optional>

namespace {

std::optional<quint32> unsigned32(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers are doubles, so 40.5, -1, NaN or 4294967296 are turned away before the cast.
    if (!std::isfinite(number) || number != std::floor(number) || number < 0 || number > 4294967295.0)
        return std::nullopt;
    return quint32(number);
}

} // namespace

QString HotkeySettings::rawValue(HotkeyMode mode)
{
    return mode == HotkeyMode::combo ? QStringLiteral("combo") : QStringLiteral("doubleCommand");
}

HotkeyMode HotkeySettings::mode(const QJsonValue& stored)
{
    return stored.isString() && stored.toString() == QLatin1String("combo") ? HotkeyMode::combo
                                                                            : HotkeyMode::doubleCommand;
}

HotkeySettings::Combo HotkeySettings::combo(const QJsonValue& keyCode, const QJsonValue& modifiers)
{
    Combo result;
    result.keyCode = unsigned32(keyCode).value_or(defaultKeyCode);
    // Unknown bits are masked off first, so 6144 | 1 reads as 6144.
    result.modifiers = unsigned32(modifiers).value_or(defaultModifiers) & HotkeyKeys::allModifiers;
    // Shift alone (512), or no modifier at all, fails here and resets both key and modifiers to
    // Ctrl+Alt+K.
    if ((result.modifiers & (HotkeyKeys::control | HotkeyKeys::option | HotkeyKeys::command)) == 0)
        return Combo{};
    return result;
}

HotkeyMode HotkeySettings::mode(const SettingsStore& settings)
{
    return mode(settings.value(QStringLiteral("hotkeyMode")));
}

HotkeySettings::Combo HotkeySettings::combo(const SettingsStore& settings)
{
    return combo(settings.value(QStringLiteral("hotkeyKeyCode")), settings.value(QStringLiteral("hotkeyModifiers")));
}
