/*
 * Grabs a key combination on the root window and turns its presses into a signal. grab resolves
 * the keysym to a keycode and issues one XGrabKey per lock variant inside an error trap; any error
 * undoes every variant. handle matches events by keycode and by the four compared modifiers.
 * m_down, together with the detectable auto-repeat set in the constructor, yields one signal per
 * physical press.
 */
#include "platform/X11KeyGrab.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

namespace {

// The modifier masks that X adds for lock states, in every combination.
std::vector<unsigned int> lockVariants(unsigned int numLock)
{
    // Two masks when no Num Lock modifier is found, four otherwise.
    std::vector<unsigned int> variants{0, LockMask};
    if (numLock) {
        variants.push_back(numLock);
        variants.push_back(numLock | LockMask);
    }
    return variants;
}

} // namespace

X11KeyGrab::X11KeyGrab(X11Connection& connection, QObject* parent)
    : QObject(parent)
    , m_x(connection)
{
    // Held keys then repeat as presses only, with no release in between, so a
    // repeat is told apart from a new press.
    if (m_x.alive())
        XkbSetDetectableAutoRepeat(m_x.display(), True, nullptr);
}

X11KeyGrab::~X11KeyGrab()
{
    ungrab();
}

// Finds the modifier row (0 to 7) holding the Num_Lock keycode and returns its bit; a match in row
// 4 gives 1u << 4, which is 16. Returns 0 when no key gives Num_Lock or the mapping cannot be
// read.
unsigned int X11KeyGrab::numLockMask() const
{
    Display* display = m_x.display();
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    unsigned int mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

int X11KeyGrab::grab(unsigned long keysym, unsigned int modifiers)
{
    // Releasing first keeps the previous combination from staying grabbed once this one replaces
    // it.
    ungrab();
    if (!m_x.alive())
        return BadImplementation;
    Display* display = m_x.display();
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return BadValue;
    int error = 0;
    {
        X11ErrorTrap trap(display);
        for (const unsigned int lock : lockVariants(numLockMask()))
            XGrabKey(display, keycode, modifiers | lock, m_x.root(), False, GrabModeAsync, GrabModeAsync);
        // Waits for every XGrabKey above; only the first error code is kept.
        error = trap.sync();
    }
    if (error != 0) {
        // Some variants may have been grabbed before the failure, so all of them are released.
        ungrabVariants(keycode, modifiers);
        return error;
    }
    m_keycode = keycode;
    m_modifiers = modifiers;
    m_down = false;
    return 0;
}

void X11KeyGrab::ungrabVariants(unsigned int keycode, unsigned int modifiers)
{
    Display* display = m_x.display();
    X11ErrorTrap trap(display); // a variant that was never ours answers BadAccess or nothing
    for (const unsigned int lock : lockVariants(numLockMask()))
        XUngrabKey(display, int(keycode), modifiers | lock, m_x.root());
    trap.sync();
}

void X11KeyGrab::ungrab()
{
    if (m_keycode == 0)
        return;
    // On a dead connection only the state is reset; no request is sent.
    if (m_x.alive())
        ungrabVariants(m_keycode, m_modifiers);
    m_keycode = 0;
    m_modifiers = 0;
    m_down = false;
}

void X11KeyGrab::handle(const XEvent& event)
{
    if (m_keycode == 0 || (event.type != KeyPress && event.type != KeyRelease))
        return;
    if (event.xkey.keycode != m_keycode)
        return;
    if (event.type == KeyRelease) {
        m_down = false;
        return;
    }
    // Lock bits are left out of the comparison. Example: Ctrl pressed with Num Lock on gives
    // ControlMask|Mod2Mask, which masks to ControlMask and matches.
    const unsigned int relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    // A second press with no release in between is a repeat and is ignored.
    if ((event.xkey.state & relevant) != m_modifiers || m_down)
        return;
    m_down = true;
    Q_EMIT pressed();
}
