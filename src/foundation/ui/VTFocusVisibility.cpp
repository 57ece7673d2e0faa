/*
 * Keeps a boolean "vtFocusVisible" property on each top-level window, updated by a single
 * application-wide event filter. Key presses other than modifiers, and focus moved by Tab, Backtab
 * or a shortcut, set the flag; mouse presses and mouse focus clear it. setInWindow emits changed
 * only when the value really changes, and VTFocusRing listens to that signal. The filter is
 * installed when instance() is first called.
 */
#include "foundation/ui/VTFocusVisibility.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {
const char* visibleProperty = "vtFocusVisible";

// Keys that only change what the next key means.
bool modifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}
} // namespace

VTFocusVisibility::VTFocusVisibility()
{
    // An application-level filter sees the events of every object before they reach their targets.
    qApp->installEventFilter(this);
}

VTFocusVisibility& VTFocusVisibility::instance()
{
    // Parented to the application: it goes with it.
    static VTFocusVisibility* one = [] {
        auto* made = new VTFocusVisibility;
        made->setParent(qApp);
        return made;
    }();
    return *one;
}

bool VTFocusVisibility::inWindowOf(const QWidget* control)
{
    const QWidget* window = control ? control->window() : nullptr;
    // A window that was never flagged reads false, so it opens without a ring.
    return window && window->property(visibleProperty).toBool();
}

bool VTFocusVisibility::ringFor(const QWidget* control)
{
    // Widgets with WA_InputMethodEnabled show their ring regardless of the window flag.
    return control && (control->testAttribute(Qt::WA_InputMethodEnabled) || inWindowOf(control));
}

void VTFocusVisibility::setInWindow(QWidget* window, bool visible)
{
    // A null window or an unchanged value returns early, so changed fires only on a real change.
    if (!window || window->property(visibleProperty).toBool() == visible)
        return;
    window->setProperty(visibleProperty, visible);
    Q_EMIT instance().changed(window);
}

bool VTFocusVisibility::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The key press goes to the focused widget, and the flag is set on that widget's window.
        if (watched->isWidgetType() && !modifierOnly(static_cast<QKeyEvent*>(event)->key()))
            setInWindow(static_cast<QWidget*>(watched)->window(), true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType())
            setInWindow(static_cast<QWidget*>(watched)->window(), false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            // A click's focus arrives before the click itself is delivered.
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                setInWindow(static_cast<QWidget*>(watched)->window(), true);
                break;
            case Qt::MouseFocusReason:
                setInWindow(static_cast<QWidget*>(watched)->window(), false);
                break;
            default:
                break; // activation, popups and programs keep what the window had
            }
        }
        break;
    default:
        break;
    }
    // Never consumes an event, so every event still reaches its target.
    return false;
}
