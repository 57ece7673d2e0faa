/*
 * Makes a widget ask the window manager for the above and sticky states, and for every desktop,
 * once each time it is shown. A Show on the widget moves the filter onto its native window, whose
 * first Expose sends the requests; a Hide clears the flag so the next show asks again.
 */
#include "platform/X11StickyAbove.h"

#include "platform/X11WindowState.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void X11StickyAbove::keep(QWidget* window)
{
    if (window)
        new X11StickyAbove(window);
}

// Parented to the window, the watcher is deleted with it, so keep() needs no owner.
X11StickyAbove::X11StickyAbove(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool X11StickyAbove::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* handle = m_window->windowHandle();
    if (watched == m_window) {
        if (event->type() == QEvent::Show && handle) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        } else if (event->type() == QEvent::Hide) {
            m_asked = false;
        }
    } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed() && !m_asked) {
        m_asked = true;
        X11WindowState::add(m_window->winId(),
                            {QStringLiteral("_NET_WM_STATE_ABOVE"), QStringLiteral("_NET_WM_STATE_STICKY")});
        X11WindowState::showOnAllDesktops(m_window->winId());
    }
    return false;
}
