#include "BrimwellKit/WindowClickFocus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Offers or withdraws WM_TAKE_FOCUS in the window's WM_PROTOCOLS. A window
// manager hands the focus to a window that offers it even when its WM_HINTS
// say it takes no input (so it would pick this window when falling back from
// a closed one, and leave the keyboard nowhere when the window declines).
void offerTakeFocus(QWindow* window, bool offer)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->handle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = atom(c, "WM_TAKE_FOCUS");
    if (protocols == XCB_ATOM_NONE || takeFocus == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> list;
    if (auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, id, protocols, XCB_ATOM_ATOM, 0, 32), nullptr)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        list.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    const auto at = std::find(list.begin(), list.end(), takeFocus);
    if (offer == (at != list.end()))
        return;
    if (offer)
        list.push_back(takeFocus);
    else
        list.erase(at);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32, uint32_t(list.size()),
                        list.data());
    xcb_flush(c);
}

} // namespace

WindowClickFocus* WindowClickFocus::keep(QWidget* window)
{
    if (!window)
        return nullptr;
    if (WindowClickFocus* existing = of(window))
        return existing;
    return new WindowClickFocus(window);
}

WindowClickFocus* WindowClickFocus::of(const QWidget* window)
{
    return window ? window->findChild<WindowClickFocus*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

WindowClickFocus::WindowClickFocus(QWidget* window) : QObject(window), m_window(window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Before the native window exists this is a plain flag (no re-creation).
    if (!window->testAttribute(Qt::WA_WState_Created))
        window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    else
        refuse(true);
    window->installEventFilter(this);
    watchHandle();
}

bool WindowClickFocus::refusesFocus() const
{
    if (QWindow* handle = m_window->windowHandle())
        return handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
    return m_window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void WindowClickFocus::refuse(bool refuse)
{
    QWindow* handle = m_window->windowHandle();
    if (!handle)
        return;
    // On the native window only: changing the widget's flags would re-create it.
    if (handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus) != refuse)
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
    offerTakeFocus(handle, !refuse);
}

void WindowClickFocus::watchHandle()
{
    QWindow* handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    // The press reaches the native window before any child widget takes it.
    handle->installEventFilter(this);
}

bool WindowClickFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            // Before the window is mapped: the manager reads the hints as it takes it on.
            watchHandle();
            if (!m_window->isActiveWindow())
                refuse(true);
            break;
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            refuse(true);
            break;
        default:
            break;
        }
    } else if (watched == m_handle && event->type() == QEvent::MouseButtonPress && !m_window->isActiveWindow()) {
        refuse(false);
        m_handle->requestActivate();
    }
    return false;
}
