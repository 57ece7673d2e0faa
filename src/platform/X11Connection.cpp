#include "platform/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>

std::unique_ptr<X11Connection> X11Connection::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : m_display(display)
    , m_screen(DefaultScreen(display))
    , m_root(RootWindow(display, DefaultScreen(display)))
{
    // Xlib ends the process when the server goes away unless told otherwise;
    // here the connection is only marked dead.
    XSetIOErrorExitHandler(m_display, &X11Connection::onIoError, this);
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPending);
}

X11Connection::~X11Connection()
{
    delete m_notifier;
    m_notifier = nullptr;
    // A dead display cannot be closed cleanly (closing it talks to the server).
    if (!m_lost)
        XCloseDisplay(m_display);
}

unsigned long X11Connection::atom(const char* name) const
{
    return m_lost ? 0 : XInternAtom(m_display, name, False);
}

void X11Connection::dispatchPending()
{
    if (m_lost || m_dispatching)
        return;
    m_dispatching = true;
    // XPending reads what the socket holds; events Xlib already queued while
    // answering a request are counted too.
    while (!m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (m_handler)
            m_handler(event);
    }
    m_dispatching = false;
}

void X11Connection::roundTrip()
{
    if (m_lost)
        return;
    XSync(m_display, False);
    dispatchPending();
}

void X11Connection::onIoError(Display*, void* self)
{
    auto* connection = static_cast<X11Connection*>(self);
    if (connection->m_lost)
        return;
    connection->m_lost = true;
    if (connection->m_notifier)
        connection->m_notifier->setEnabled(false);
    // Told after the Xlib call that failed has returned.
    QTimer::singleShot(0, connection, [connection] { Q_EMIT connection->lost(); });
}
