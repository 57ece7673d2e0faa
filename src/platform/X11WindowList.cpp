/*
 * Reads EWMH properties from the root and client windows into plain values. cardinals() fetches
 * one 32-bit property as longs, and the entry points build on it. The manager check follows
 * _NET_SUPPORTING_WM_CHECK to a window that must name itself, and the current desktop defaults to
 * 0. The stacking list is walked from its end so the topmost window comes first.
 */
#include "platform/X11WindowList.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {
// The 32-bit items of a property (longs, as Xlib hands them out); empty when absent.
std::vector<unsigned long> cardinals(X11Connection& x11, unsigned long window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Up to 4096 items; a missing property or one of another format gives an empty vector.
    if (XGetWindowProperty(x11.display(), window, x11.atom(name), 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

bool contains(const std::vector<unsigned long>& items, unsigned long value)
{
    return std::find(items.begin(), items.end(), value) != items.end();
}
} // namespace

namespace X11WindowList {

bool hasEwmhManager(X11Connection& x11)
{
    X11ErrorTrap trap(x11.display());
    const auto check = cardinals(x11, x11.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty())
        return false;
    // A stale property names a window that is gone or no longer points at itself.
    const auto self = cardinals(x11, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    trap.sync();
    // A match means the named window exists and points back at itself, which is how EWMH marks a
    // running manager.
    return !self.empty() && self.front() == check.front();
}

long currentDesktop(X11Connection& x11)
{
    const auto desktop = cardinals(x11, x11.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return desktop.empty() ? 0 : long(desktop.front());
}

QList<X11ClientWindow> stackingTopFirst(X11Connection& x11)
{
    QList<X11ClientWindow> result;
    X11ErrorTrap trap(x11.display()); // windows may vanish while we read them
    const auto stacking = cardinals(x11, x11.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const unsigned long normal = x11.atom("_NET_WM_WINDOW_TYPE_NORMAL");
    // The property lists windows bottom to top, so the reverse walk gives topmost first.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        X11ClientWindow w;
        w.id = *it;
        XWindowAttributes attributes{};
        // A window gone since the list was read fails here and is left out.
        if (!XGetWindowAttributes(x11.display(), w.id, &attributes))
            continue;
        w.viewable = attributes.map_state == IsViewable;
        const auto pid = cardinals(x11, w.id, "_NET_WM_PID", XA_CARDINAL);
        w.pid = pid.empty() ? 0 : qint64(pid.front());
        const auto types = cardinals(x11, w.id, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        // Only the first listed type counts; a window with no type property counts as normal.
        w.normalType = types.empty() || types.front() == normal;
        const auto states = cardinals(x11, w.id, "_NET_WM_STATE", XA_ATOM);
        w.above = contains(states, x11.atom("_NET_WM_STATE_ABOVE"));
        w.below = contains(states, x11.atom("_NET_WM_STATE_BELOW"));
        w.hidden = contains(states, x11.atom("_NET_WM_STATE_HIDDEN"));
        const auto desktop = cardinals(x11, w.id, "_NET_WM_DESKTOP", XA_CARDINAL);
        // Left unset when the property is missing, unlike pid, which falls back to 0.
        if (!desktop.empty())
            w.desktop = long(desktop.front());
        int x = 0;
        int y = 0;
        Window child = 0;
        // This gives the client's origin in root coordinates, and the frame extents are then added
        // around it. E.g. a 400×300 client at (100, 50) with extents left 2, right 2, top 30,
        // bottom 2 gives an outer frame at (98, 20), 404×332.
        XTranslateCoordinates(x11.display(), w.id, x11.root(), 0, 0, &x, &y, &child);
        const auto extents = cardinals(x11, w.id, "_NET_FRAME_EXTENTS", XA_CARDINAL); // left, right, top, bottom
        // Extents count only when all four are present; otherwise the frame is the client area
        // itself.
        const int left = extents.size() == 4 ? int(extents[0]) : 0;
        const int right = extents.size() == 4 ? int(extents[1]) : 0;
        const int top = extents.size() == 4 ? int(extents[2]) : 0;
        const int bottom = extents.size() == 4 ? int(extents[3]) : 0;
        w.outerFrame = QRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
        result.append(w);
    }
    trap.sync();
    return result;
}

} // namespace X11WindowList
