#pragma once
// A connection of our own to the X server that DISPLAY names, read on the main
// thread through a socket notifier. It works whatever Qt platform plugin runs
// (xcb, offscreen, wayland with XWayland), since it shares nothing with Qt's.
//
// Requests that another client can make fail (a window that vanished, a key
// someone else grabbed) belong inside an X11ErrorTrap: outside one, an X error
// goes to the process-wide handler, which may end the process.
#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

class QSocketNotifier;

class X11Connection : public QObject {
    Q_OBJECT
public:
    // None without DISPLAY, or when the server cannot be reached.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection() override;

    Display* display() const { return m_display; }
    int screen() const { return m_screen; }
    unsigned long root() const { return m_root; }
    unsigned long atom(const char* name) const;

    // Each event read from the server goes to the handler, on the main thread.
    void setEventHandler(std::function<void(XEvent&)> handler) { m_handler = std::move(handler); }
    // Hands every event already read to the handler. The socket notifier calls
    // it; so does whoever made a request that may have read events along the way.
    void dispatchPending();
    // Waits until the server has handled every request so far, then hands out
    // the events it sent before that.
    void roundTrip();
    // False once the server went away; the connection is then of no more use.
    bool alive() const { return !m_lost; }

Q_SIGNALS:
    void lost();

private:
    explicit X11Connection(Display* display);
    static void onIoError(Display* display, void* self);

    Display* m_display;
    int m_screen = 0;
    unsigned long m_root = 0;
    bool m_lost = false;
    bool m_dispatching = false;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(XEvent&)> m_handler;
};
