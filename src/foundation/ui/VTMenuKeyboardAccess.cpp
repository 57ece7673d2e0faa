/*
 * Makes the window that holds an anchor widget the menu panel and, while presented, activates it
 * so it receives keys. The event filter on the anchor re-adopts the window on reparenting and on
 * show, and adoptWindow() hands the panel name from the old window to the new one.
 * setPresented(true) and every adoption while presented call activate(), which defers the work to
 * the next event-loop turn and merges repeated calls into one. A presentation that finds the
 * window hidden is remembered and retried on the next Show of the anchor.
 */
#include "foundation/ui/VTMenuKeyboardAccess.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Start the Tab order afresh at the panel's first control.
void focusFirstControl(QWidget* window)
{
    // Walks the focus chain from the widget after the window and stops when it wraps back to the
    // window, so each widget is tried at most once.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
} // namespace

VTMenuKeyboardAccess::VTMenuKeyboardAccess(QWidget* anchor) : QObject(anchor), m_anchor(anchor)
{
    anchor->installEventFilter(this);
    adoptWindow();
}

void VTMenuKeyboardAccess::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented)
        activate();
}

bool VTMenuKeyboardAccess::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        adoptWindow();
    if (event->type() == QEvent::Show && m_missed && m_presented) {
        m_missed = false;
        activate();
    }
    return false;
}

void VTMenuKeyboardAccess::adoptWindow()
{
    QWidget* window = m_anchor->window();
    if (window == m_window)
        return;
    // The old window gets its name back only while it still carries the panel name, so a name it
    // was given since is kept.
    if (m_window && m_window->objectName() == panelIdentifier)
        m_window->setObjectName(m_windowName);
    m_window = window;
    m_windowName = window->objectName();
    window->setObjectName(panelIdentifier);
    if (m_presented)
        activate();
}

void VTMenuKeyboardAccess::activate()
{
    if (m_pending)
        return;
    m_pending = true;
    // The window is looked up again when the timer fires, because the anchor may have moved to
    // another window in the meantime.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        QWidget* window = m_anchor->window();
        if (!m_presented)
            return;
        // A hidden window cannot be activated; the Show event of the anchor retries it through
        // m_missed.
        if (!window->isVisible()) {
            m_missed = true;
            return;
        }
        // A panel shown without activation would never receive keys.
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        window->raise();
        window->activateWindow();
        // Existing focus inside the panel is kept; only a panel without a focus widget starts at
        // its first Tab control.
        if (!window->focusWidget())
            focusFirstControl(window);
        Q_EMIT activated();
    });
}
