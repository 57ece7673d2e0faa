#pragma once
// One key combination grabbed on the root window of an X11Connection, so that
// its presses reach us whichever window has the focus. The grab also covers the
// Caps Lock and Num Lock states, which X counts as modifiers. Main thread.
#include <QObject>

class X11Connection;
typedef union _XEvent XEvent;

class X11KeyGrab : public QObject {
    Q_OBJECT
public:
    explicit X11KeyGrab(X11Connection& connection, QObject* parent = nullptr);
    ~X11KeyGrab() override;

    // Grabs `keysym` with exactly the X modifier mask `modifiers` (ShiftMask,
    // ControlMask, Mod1Mask, Mod4Mask). Any earlier grab is released first.
    // Returns 0, or the X error code of the failure (BadAccess, 10, when
    // another client holds the combination; BadValue, 2, when no key of the
    // keyboard gives `keysym`); after a failure nothing stays grabbed.
    int grab(unsigned long keysym, unsigned int modifiers);
    void ungrab();
    bool grabbed() const { return m_keycode != 0; }

    // Looks at one event of the connection; emits pressed() for a press of the
    // grabbed combination (once per press: held keys do not repeat it).
    void handle(const XEvent& event);

Q_SIGNALS:
    void pressed();

private:
    unsigned int numLockMask() const;
    void ungrabVariants(unsigned int keycode, unsigned int modifiers);

    X11Connection& m_x;
    unsigned int m_keycode = 0;
    unsigned int m_modifiers = 0;
    bool m_down = false;
};
