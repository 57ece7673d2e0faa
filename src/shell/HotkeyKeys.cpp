/*
 * Holds one fixed table of 27 keys, each tying a stored code to its letter, X keysym and Qt key.
 * It also converts modifier bits between the stored form, X masks and Qt flags. Each lookup is a
 * linear scan that returns a pointer into the static table, or null when no entry matches, so the
 * pointers stay valid for the program's life.
 */
#include "shell/HotkeyKeys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace {

// The stored codes do not follow letter order (A is 0, K is 40, Space 49), and any code outside
// this table finds nothing.
constexpr std::array<HotkeyKey, 27> keys{{
    {0, 'A', XK_a, Qt::Key_A},  {11, 'B', XK_b, Qt::Key_B}, {8, 'C', XK_c, Qt::Key_C},
    {2, 'D', XK_d, Qt::Key_D},  {14, 'E', XK_e, Qt::Key_E}, {3, 'F', XK_f, Qt::Key_F},
    {5, 'G', XK_g, Qt::Key_G},  {4, 'H', XK_h, Qt::Key_H},  {34, 'I', XK_i, Qt::Key_I},
    {38, 'J', XK_j, Qt::Key_J}, {40, 'K', XK_k, Qt::Key_K}, {37, 'L', XK_l, Qt::Key_L},
    {46, 'M', XK_m, Qt::Key_M}, {45, 'N', XK_n, Qt::Key_N}, {31, 'O', XK_o, Qt::Key_O},
    {35, 'P', XK_p, Qt::Key_P}, {12, 'Q', XK_q, Qt::Key_Q}, {15, 'R', XK_r, Qt::Key_R},
    {1, 'S', XK_s, Qt::Key_S},  {17, 'T', XK_t, Qt::Key_T}, {32, 'U', XK_u, Qt::Key_U},
    {9, 'V', XK_v, Qt::Key_V},  {13, 'W', XK_w, Qt::Key_W}, {7, 'X', XK_x, Qt::Key_X},
    {16, 'Y', XK_y, Qt::Key_Y}, {6, 'Z', XK_z, Qt::Key_Z},  {49, ' ', XK_space, Qt::Key_Space},
}};

} // namespace

std::span<const HotkeyKey> HotkeyKeys::all()
{
    return keys;
}

const HotkeyKey* HotkeyKeys::byCode(quint32 code)
{
    const auto it = std::find_if(keys.begin(), keys.end(), [code](const HotkeyKey& k) { return k.code == code; });
    return it == keys.end() ? nullptr : &*it;
}

const HotkeyKey* HotkeyKeys::byQtKey(int key)
{
    const auto it = std::find_if(keys.begin(), keys.end(), [key](const HotkeyKey& k) { return k.qtKey == key; });
    return it == keys.end() ? nullptr : &*it;
}

QString HotkeyKeys::name(quint32 code)
{
    // Space's letter is ' ', so it is spelled out. An unknown code such as 99 gives "key99".
    if (const HotkeyKey* key = byCode(code))
        return key->letter == ' ' ? QStringLiteral("Space") : QString(QLatin1Char(key->letter));
    return QStringLiteral("key") + QString::number(code);
}

unsigned int HotkeyKeys::xModifiers(quint32 mask)
{
    unsigned int x = 0;
    // Default 6144 is control plus option (4096 + 2048), giving ControlMask|Mod1Mask. Stored bits
    // other than the four are ignored.
    if (mask & control)
        x |= ControlMask;
    if (mask & option)
        x |= Mod1Mask;
    if (mask & shift)
        x |= ShiftMask;
    if (mask & command)
        x |= Mod4Mask;
    return x;
}

quint32 HotkeyKeys::fromQtModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    // Only these four Qt modifiers are kept; others, such as KeypadModifier, are dropped.
    if (modifiers & Qt::ControlModifier)
        mask |= control;
    if (modifiers & Qt::AltModifier)
        mask |= option;
    if (modifiers & Qt::ShiftModifier)
        mask |= shift;
    if (modifiers & Qt::MetaModifier)
        mask |= command;
    return mask;
}

Qt::KeyboardModifiers HotkeyKeys::toQtModifiers(quint32 mask)
{
    Qt::KeyboardModifiers modifiers;
    if (mask & control)
        modifiers |= Qt::ControlModifier;
    if (mask & option)
        modifiers |= Qt::AltModifier;
    if (mask & shift)
        modifiers |= Qt::ShiftModifier;
    if (mask & command)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}
