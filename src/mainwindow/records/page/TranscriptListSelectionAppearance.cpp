/*
 * Watches the records list and its top-level window through one event filter and the application's
 * focus signal, and recomputes whether the list holds keyboard focus inside the active window
 * while visible. Changes are reported through the callback on a zero-delay timer. watchWindow
 * keeps the filter on whichever window currently contains the list and moves it when a reparent or
 * show reveals a new one. The flags m_active, m_pending and m_retired are shared by the filter,
 * the focus slot and the queued lambda: m_pending merges several changes into one report, and
 * m_retired stops both recomputation and any report still queued.
 */
#include "mainwindow/records/page/TranscriptListSelectionAppearance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Rows are widgets that paint themselves: the delegate draws no highlight,
// no focus rectangle and no text.
class SilentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

} // namespace

TranscriptListSelectionAppearance::TranscriptListSelectionAppearance(QAbstractItemView* list, const QString& label,
                                                                     std::function<void(bool)> focusChanged)
    : QObject(list)
    , m_list(list)
    , m_focusChanged(std::move(focusChanged))
{
    // The delegate is parented to the list and replaces the default one, so the view paints no
    // selection, focus frame or text of its own.
    list->setItemDelegate(new SilentDelegate(list));
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setAccessibleName(label);
    list->setObjectName(QStringLiteral("vt-transcript-list"));
    list->installEventFilter(this);
    // Focus moving between two other widgets sends no event to the list, so the application-wide
    // signal is needed as well; the connection ends when this object, a child of the list, is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this, &TranscriptListSelectionAppearance::applyAppearance);
    // Called once here so the window filter is in place before any Show or ParentChange arrives.
    watchWindow();
}

void TranscriptListSelectionAppearance::retire()
{
    // Setting the flag first makes a timer lambda that is already queued return without calling
    // the callback.
    m_retired = true;
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_list)
        m_list->removeEventFilter(this);
}

void TranscriptListSelectionAppearance::watchWindow()
{
    if (!m_list || m_retired)
        return;
    QWidget* window = m_list->window();
    // The same window means nothing to move, as with a Show while the list stays in the same
    // window.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // A list without a parent is its own window and already carries the filter from the
    // constructor, so it is not installed twice.
    if (window != m_list)
        window->installEventFilter(this);
}

bool TranscriptListSelectionAppearance::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        // Only the list's own reparenting or showing can change which window holds it; the same
        // events from the window only recompute.
        if (watched == m_list)
            watchWindow();
        applyAppearance();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        applyAppearance();
        break;
    default:
        break;
    }
    // The event is never consumed, so the list and the window still handle it normally.
    return QObject::eventFilter(watched, event);
}

void TranscriptListSelectionAppearance::applyAppearance()
{
    if (m_retired || !m_list)
        return;
    QWidget* window = m_list->window();
    // All four conditions must hold: a list that has focus inside a background window counts as
    // not focused.
    const bool focused = window && window->isActiveWindow() && m_list->isVisible()
        && QApplication::focusWidget() == m_list.data();
    // Only a change of state schedules a report.
    if (focused == m_active)
        return;
    m_active = focused;
    if (m_pending)
        return; // the queued report carries the new value
    // Example: a FocusOut followed by a FocusIn in one turn flips m_active to false and back to
    // true; only one report is queued, and it carries the final true.
    m_pending = true;
    // The lambda's context is this object, so the call is dropped if this object is destroyed
    // before the timer fires.
    QTimer::singleShot(0, this, [this] {
        if (m_retired)
            return;
        m_pending = false;
        if (m_focusChanged)
            m_focusChanged(m_active);
    });
}
