/*
 * These functions write to the X server directly through Qt's X11 native interface. connection()
 * gives null when there is no application object or the platform is not X11, and each writer
 * returns early in that case. Atoms are interned by name on every call, and each writer flushes so
 * its requests are sent at once.
 */
#include "BrimwellKit/X11WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace X11WindowHints {
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Each call waits for the server's reply. When there is no reply the result is XCB_ATOM_NONE, and
// the reply buffer from xcb is released with free.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace

bool available()
{
    return connection() != nullptr;
}

void setPanelStates(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // winId() makes Qt create the native window if it does not exist yet, so the states can be set
    // before the window is first shown.
    const auto id = xcb_window_t(window->winId());
    const std::vector<xcb_atom_t> states = {
        atom(c, "_NET_WM_STATE_ABOVE"),
        atom(c, "_NET_WM_STATE_STICKY"),
        atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(c, "_NET_WM_STATE_SKIP_PAGER"),
    };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    // In the EWMH convention, a desktop value of 0xFFFFFFFF means the window shows on all
    // desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

void setInputRegion(QWidget* window, const QRegion& region)
{
    xcb_connection_t* c = connection();
    // Unlike setPanelStates, this never forces a native window into being; before one exists the
    // call does nothing.
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // Qt regions are in device-independent pixels, but the X shape is in physical pixels. For
    // example, with a ratio of 1.5 the rect (10, 20, 100×40) becomes (15, 30, 150×60), and the
    // casts truncate any fractions.
    const double dpr = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
        rects.push_back({int16_t(r.x() * dpr), int16_t(r.y() * dpr), uint16_t(r.width() * dpr),
                         uint16_t(r.height() * dpr)});
    }
    // SO_SET replaces the whole input shape. An empty region leaves no input area at all, so every
    // click passes through.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    xcb_flush(c);
}

} // namespace X11WindowHints
