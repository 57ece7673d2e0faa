#pragma once
// The stored hotkey settings, read as the settings page writes them and checked:
// "hotkeyMode", "hotkeyKeyCode" and "hotkeyModifiers".
#include <QJsonValue>
#include <QString>

class SettingsStore;

enum class HotkeyMode { doubleCommand, combo };

namespace HotkeySettings {

constexpr quint32 defaultKeyCode = 40;    // K
constexpr quint32 defaultModifiers = 6144; // Control + Option (Ctrl+Alt)

// "doubleCommand", "combo".
QString rawValue(HotkeyMode mode);
// Exactly "combo" gives the combination; anything else (or nothing) the double tap.
HotkeyMode mode(const QJsonValue& stored);

struct Combo {
    quint32 keyCode = defaultKeyCode;
    quint32 modifiers = defaultModifiers;
    bool operator==(const Combo&) const = default;
};

// The combination to use. A value that is missing, not a number, not a whole
// number, negative or wider than 32 bits falls back to its default; modifier
// bits other than the four known ones are dropped. A combination without
// Control, Option or Command (which would swallow a plain key everywhere) falls
// back to the defaults as a whole.
Combo combo(const QJsonValue& keyCode, const QJsonValue& modifiers);

HotkeyMode mode(const SettingsStore& settings);
Combo combo(const SettingsStore& settings);

} // namespace HotkeySettings
