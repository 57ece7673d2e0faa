#pragma once
// Listens to every key and button of the X display through XInput2 raw events on
// the root window, without taking them from anyone. For the privacy of what the
// user types, keys are reported only as the kinds the double-tap detector needs,
// with the server's time stamp; key codes are neither kept nor passed on.
// Main thread.
#include <QObject>

class X11Connection;
typedef union _XEvent XEvent;

class X11RawKeyMonitor : public QObject {
    Q_OBJECT
public:
    enum class Key { superLeft, superRight, shift, control, alt, capsLock, other };
    Q_ENUM(Key)

    explicit X11RawKeyMonitor(X11Connection& connection, QObject* parent = nullptr);
    ~X11RawKeyMonitor() override;

    // Whether the server speaks XInput2 2.0 or later.
    static bool supported(X11Connection& connection);

    // Starts listening; false when the server cannot deliver raw events.
    bool start();
    void stop();
    bool listening() const { return m_listening; }

    void handle(XEvent& event);

Q_SIGNALS:
    // `time` is the server's time stamp in milliseconds (it wraps after 2^32).
    void keyEvent(X11RawKeyMonitor::Key key, bool down, quint32 time);
    void buttonPressed(quint32 time);

private:
    bool select(bool on);
    Key classify(unsigned int keycode) const;

    X11Connection& m_x;
    int m_opcode = -1;
    bool m_listening = false;
    // The last raw key event, to drop the copy the server sends of some events.
    int m_lastType = 0;
    Key m_lastKey = Key::other;
    quint32 m_lastTime = 0;
};
