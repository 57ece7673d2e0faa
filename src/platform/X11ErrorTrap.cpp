/*
 * Catches X errors during a scope by swapping the process error handler. The constructor syncs,
 * then installs handle and keeps the previous handler. handle stores only the first error code for
 * the active trap's display and passes any other display's errors on. The destructor syncs before
 * restoring. The single static slot is why traps may not overlap.
 */
#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>

struct X11ErrorTrapAccess {
    static X11ErrorTrap* active;
    static XErrorHandler previous;

    static int handle(Display* display, XErrorEvent* error)
    {
        if (active && display == active->m_display) {
            // Later errors are swallowed but not recorded, so sync() reports the earliest one.
            if (active->m_firstError == 0)
                active->m_firstError = error->error_code;
            return 0;
        }
        return previous ? previous(display, error) : 0;
    }
};

X11ErrorTrap* X11ErrorTrapAccess::active = nullptr;
XErrorHandler X11ErrorTrapAccess::previous = nullptr;

X11ErrorTrap::X11ErrorTrap(Display* display)
    : m_display(display)
{
    // Errors of requests made before the trap are not ours to catch.
    XSync(m_display, False);
    X11ErrorTrapAccess::active = this;
    X11ErrorTrapAccess::previous = XSetErrorHandler(&X11ErrorTrapAccess::handle);
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(X11ErrorTrapAccess::previous);
    X11ErrorTrapAccess::active = nullptr;
    X11ErrorTrapAccess::previous = nullptr;
}

int X11ErrorTrap::sync()
{
    XSync(m_display, False);
    return m_firstError;
}
