#pragma once
// What tests on a private X server ask of it directly: the _NET_WM_STATE atoms
// of a window (as the window manager keeps them), a click injected at a screen
// point, and a window that counts the presses it receives.
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace X11Probe {

inline QStringList netWmStates(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    auto intern = [c](const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    };
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), intern("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    QStringList names;
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            auto* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (n)
                names.append(QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n)));
            std::free(n);
        }
        std::free(reply);
    }
    return names;
}

// Moves the pointer to (x, y) and clicks the first button; true when xdotool did.
inline bool click(int x, int y)
{
    return QProcess::execute("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"}) == 0;
}

} // namespace X11Probe

// A window that counts the mouse presses it gets.
class PressTarget final : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
