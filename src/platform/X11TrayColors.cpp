/*
 * Tracks the foreground colour of the system-tray host over an X connection of its own. The
 * constructor resolves this screen's tray selection atom, routes connection events to handle() and
 * listens on the root window. findHost() looks up and watches the selection owner, readColors()
 * reads its colour property, and setForeground() emits only on a change. A MANAGER message, a
 * change of the colour property or the host's destruction leads back to findHost() or
 * readColors(), and a lost connection clears the colour.
 */
#include "platform/X11TrayColors.h"

#include "platform/X11Connection.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

X11TrayColors::X11TrayColors(QObject* parent)
    : QObject(parent)
    , m_x(X11Connection::open())
{
    // Without a display the atoms stay 0 and m_foreground stays empty.
    if (!m_x)
        return;
    m_selection = m_x->atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_x->screen())).constData());
    m_manager = m_x->atom("MANAGER");
    m_colors = m_x->atom("_NET_SYSTEM_TRAY_COLORS");
    m_x->setEventHandler([this](XEvent& event) { handle(event); });
    connect(m_x.get(), &X11Connection::lost, this, [this] { setForeground(std::nullopt); });
    // A new host announces itself to the root window with a MANAGER message.
    XSelectInput(m_x->display(), m_x->root(), StructureNotifyMask);
    findHost();
}

X11TrayColors::~X11TrayColors() = default;

void X11TrayColors::handle(XEvent& event)
{
    switch (event.type) {
    case ClientMessage:
        // data.l[1] of a MANAGER message names the selection that got a new owner; only this
        // screen's tray selection matters.
        if (event.xclient.message_type == m_manager && static_cast<unsigned long>(event.xclient.data.l[1]) == m_selection)
            findHost();
        break;
    case PropertyNotify:
        if (event.xproperty.window == m_host && event.xproperty.atom == m_colors)
            readColors();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == m_host)
            findHost();
        break;
    default:
        break;
    }
}

void X11TrayColors::findHost()
{
    Display* display = m_x->display();
    XGrabServer(display); // the owner cannot vanish between the lookup and the watch
    const Window host = XGetSelectionOwner(display, m_selection);
    int failed = 0;
    if (host != None) {
        X11ErrorTrap trap(display);
        XSelectInput(display, host, PropertyChangeMask | StructureNotifyMask);
        // A nonzero result means the owner was already gone, so m_host becomes 0 and the colour is
        // cleared.
        failed = trap.sync();
    }
    XUngrabServer(display);
    XFlush(display);
    m_host = host != None && failed == 0 ? host : 0;
    readColors();
    // Requests above may have read events that the socket no longer announces.
    QMetaObject::invokeMethod(m_x.get(), &X11Connection::dispatchPending, Qt::QueuedConnection);
}

void X11TrayColors::readColors()
{
    if (!m_host || !m_x->alive()) {
        setForeground(std::nullopt);
        return;
    }
    Display* display = m_x->display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int status = BadImplementation;
    {
        X11ErrorTrap trap(display);
        // At most 12 items are read; only the first three, the foreground's red, green and blue,
        // are used.
        status = XGetWindowProperty(display, m_host, m_colors, 0, 12, False, XA_CARDINAL, &type, &format, &count,
                                    &after, &data);
        if (trap.sync() != 0)
            status = BadWindow;
    }
    std::optional<QColor> color;
    if (status == Success && type == XA_CARDINAL && format == 32 && count >= 3 && data) {
        // Each channel is a 16-bit value in a 32-bit item (a long on the client side).
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        // Clamped to 16 bits, e.g. 0x1ffff becomes 0xffff.
        const auto channel = [](unsigned long v) { return quint16(std::min<unsigned long>(v, 0xffff)); };
        color = QColor::fromRgba64(channel(items[0]), channel(items[1]), channel(items[2]));
    }
    if (data)
        XFree(data);
    setForeground(color);
}

void X11TrayColors::setForeground(std::optional<QColor> color)
{
    // This also covers empty to empty, so repeated host losses emit nothing.
    if (color == m_foreground)
        return;
    m_foreground = color;
    Q_EMIT foregroundChanged();
}
