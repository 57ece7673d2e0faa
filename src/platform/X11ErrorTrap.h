#pragma once
// Catches the X errors of the requests made on one connection while it lives,
// instead of letting the process-wide handler see them (which may end the
// process). Main thread; traps may not overlap.
typedef struct _XDisplay Display;

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request so far and returns the
    // code of the first error among them (BadAccess is 10), or 0.
    int sync();

private:
    Display* m_display;
    int m_firstError = 0;

    friend struct X11ErrorTrapAccess;
};
