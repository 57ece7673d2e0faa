/*
 * Sends EWMH client messages to the root window, opening a short-lived connection for each call.
 * One function puts a window on every desktop, and the other adds _NET_WM_STATE states, two per
 * message. Off xcb, for window 0, or without a live server, each call returns without sending.
 */
#include "platform/X11WindowState.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <QGuiApplication>
#include <X11/Xlib.h>

namespace {
// A connection of our own for one request (none off xcb or without a server);
// none is kept, so nothing outlives the application or its server.
std::unique_ptr<X11Connection> connection(unsigned long window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window)
        return nullptr;
    std::unique_ptr<X11Connection> x11 = X11Connection::open();
    // A connection that opened but is not alive is dropped here, so callers only test for null.
    return x11 && x11->alive() ? std::move(x11) : nullptr;
}
} // namespace

namespace X11WindowState {

void showOnAllDesktops(unsigned long window)
{
    const std::unique_ptr<X11Connection> x11 = connection(window);
    if (!x11)
        return;
    X11ErrorTrap trap(x11->display());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11->atom("_NET_WM_DESKTOP");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0xFFFFFFFFL; // every desktop
    event.xclient.data.l[1] = 1;           // from an application
    // An EWMH manager takes such requests on the root window when they are sent with both
    // substructure masks.
    XSendEvent(x11->display(), x11->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    trap.sync();
}

void add(unsigned long window, const QStringList& states)
{
    const std::unique_ptr<X11Connection> x11 = connection(window);
    if (!x11)
        return;
    X11ErrorTrap trap(x11->display());
    // Two states go in each message: three names are sent as (A, B) and then (C, 0), where a zero
    // second slot means none.
    for (qsizetype i = 0; i < states.size(); i += 2) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x11->atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = long(x11->atom(states[i].toLatin1().constData()));
        event.xclient.data.l[2] = i + 1 < states.size() ? long(x11->atom(states[i + 1].toLatin1().constData())) : 0;
        event.xclient.data.l[3] = 1; // from an application
        XSendEvent(x11->display(), x11->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    trap.sync();
}

} // namespace X11WindowState
