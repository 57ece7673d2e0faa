#pragma once
// The client windows an EWMH window manager lists, front to back, with what
// the caption panel's source lookup asks of each: owner process, type and
// layer, mapping and desktop, and the outer frame (client plus the frame
// extents) in root coordinates. Without an EWMH window manager the list is
// empty. Main thread.
#include <QList>
#include <QRect>
#include <optional>

class X11Connection;

struct X11ClientWindow {
    unsigned long id = 0;
    qint64 pid = 0;             // _NET_WM_PID, 0 when unset
    bool normalType = true;     // _NET_WM_WINDOW_TYPE normal or unset
    bool above = false;         // _NET_WM_STATE_ABOVE
    bool below = false;         // _NET_WM_STATE_BELOW
    bool hidden = false;        // _NET_WM_STATE_HIDDEN
    bool viewable = false;      // mapped and viewable
    std::optional<long> desktop; // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop
    QRect outerFrame;           // root coordinates, y down
};

namespace X11WindowList {
// Whether a window manager that follows EWMH runs (_NET_SUPPORTING_WM_CHECK).
bool hasEwmhManager(X11Connection& x11);
// _NET_CLIENT_LIST_STACKING, topmost first.
QList<X11ClientWindow> stackingTopFirst(X11Connection& x11);
// _NET_CURRENT_DESKTOP, 0 when unset.
long currentDesktop(X11Connection& x11);
} // namespace X11WindowList
