/*
 * Reports raw key and pointer-button events from all master devices through XInput 2, selected on
 * the root window. start checks for XInput 2, storing its opcode, and selects raw key press, key
 * release and button press. handle keeps only generic events of that extension, reads the cookie
 * data, then emits buttonPressed or a keyEvent with the key classified. stop clears the selection,
 * and a repeated event with the same type, key and time is dropped.
 */
#include "platform/X11RawKeyMonitor.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

bool queryXInput(Display* display, int* opcode)
{
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error))
        return false;
    // Asks for version 2.0; the server answers with its own version, which must be at least 2.
    int major = 2;
    int minor = 0;
    return XIQueryVersion(display, &major, &minor) == Success && major >= 2;
}

} // namespace

X11RawKeyMonitor::X11RawKeyMonitor(X11Connection& connection, QObject* parent)
    : QObject(parent)
    , m_x(connection)
{
}

X11RawKeyMonitor::~X11RawKeyMonitor()
{
    stop();
}

bool X11RawKeyMonitor::supported(X11Connection& connection)
{
    int opcode = 0;
    return connection.alive() && queryXInput(connection.display(), &opcode);
}

bool X11RawKeyMonitor::select(bool on)
{
    // Zero-filled, so with `on` false an empty mask is selected, which clears the earlier
    // selection.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    X11ErrorTrap trap(m_x.display());
    XISelectEvents(m_x.display(), m_x.root(), &mask, 1);
    // Inside a trap, a refused selection returns false instead of reaching the process-wide
    // handler.
    return trap.sync() == 0;
}

bool X11RawKeyMonitor::start()
{
    if (m_listening)
        return true;
    // m_opcode is what handle compares with each event's extension.
    if (!m_x.alive() || !queryXInput(m_x.display(), &m_opcode))
        return false;
    m_listening = select(true);
    // Reset so the first key after a restart is never taken for a duplicate of the last one.
    m_lastType = 0;
    return m_listening;
}

void X11RawKeyMonitor::stop()
{
    if (!m_listening)
        return;
    m_listening = false;
    if (m_x.alive())
        select(false);
}

X11RawKeyMonitor::Key X11RawKeyMonitor::classify(unsigned int keycode) const
{
    // Group 0, level 0: the key's unshifted keysym, so Shift or other levels do not change the
    // class.
    switch (XkbKeycodeToKeysym(m_x.display(), KeyCode(keycode), 0, 0)) {
    case XK_Super_L:
        return Key::superLeft;
    case XK_Super_R:
        return Key::superRight;
    case XK_Shift_L:
    case XK_Shift_R:
        return Key::shift;
    case XK_Control_L:
    case XK_Control_R:
        return Key::control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return Key::alt;
    case XK_Caps_Lock:
        return Key::capsLock;
    default:
        return Key::other;
    }
}

void X11RawKeyMonitor::handle(XEvent& event)
{
    if (!m_listening || event.type != GenericEvent || event.xcookie.extension != m_opcode)
        return;
    const int type = event.xcookie.evtype;
    if (type != XI_RawKeyPress && type != XI_RawKeyRelease && type != XI_RawButtonPress)
        return;
    // Without the cookie data there is nothing to read, and nothing to free.
    if (!XGetEventData(m_x.display(), &event.xcookie))
        return;
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    const quint32 time = quint32(raw->time);
    if (type == XI_RawButtonPress) {
        XFreeEventData(m_x.display(), &event.xcookie);
        Q_EMIT buttonPressed(time);
        return;
    }
    // The detail is read before the data is freed; only the copied values are used afterwards.
    const Key kind = classify(unsigned(raw->detail));
    XFreeEventData(m_x.display(), &event.xcookie);
    // Some servers deliver an injected event twice with the same time stamp.
    if (type == m_lastType && kind == m_lastKey && time == m_lastTime)
        return;
    // Stored for the duplicate check of the next event.
    m_lastType = type;
    m_lastKey = kind;
    m_lastTime = time;
    Q_EMIT keyEvent(kind, type == XI_RawKeyPress, time);
}
