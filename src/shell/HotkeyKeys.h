#pragma once
// The keys a hotkey combination can use, in one table for the hotkey and the key
// recorder: the stored key code (the numbers the settings keep), the X keysym
// that is grabbed and the Qt key a recorder sees. Also the stored modifier bits
// and what they are on X and in Qt.
#include <Qt>
#include <QString>

#include <optional>
#include <span>

struct HotkeyKey {
    quint32 code;       // stored key code
    char letter;        // 'A'..'Z', or ' ' for Space
    unsigned long keysym;
    Qt::Key qtKey;
};

namespace HotkeyKeys {

// Stored modifier bits.
constexpr quint32 command = 256; // Super on Linux
constexpr quint32 shift = 512;
constexpr quint32 option = 2048; // Alt on Linux
constexpr quint32 control = 4096;
constexpr quint32 allModifiers = command | shift | option | control;

// The 26 letters and Space (49).
std::span<const HotkeyKey> all();
const HotkeyKey* byCode(quint32 code);
const HotkeyKey* byQtKey(int key);

// "A".."Z", "Space", else "key" and the code in decimal.
QString name(quint32 code);

// The X modifier mask of stored bits: Control → ControlMask, Option → Mod1Mask,
// Shift → ShiftMask, Command → Mod4Mask.
unsigned int xModifiers(quint32 mask);

// Between stored bits and Qt's modifiers (Meta is the Super key in Qt on X11).
quint32 fromQtModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers toQtModifiers(quint32 mask);

} // namespace HotkeyKeys
