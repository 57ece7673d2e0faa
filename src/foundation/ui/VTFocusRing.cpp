/*
 * The ring is drawn by VTFocusOutline, a transparent overlay widget parented to the target's
 * nearest clipping ancestor. It tracks the target through event filters on the target and, while
 * active, on each ancestor below that host. VTFocusRing is a QObject child of the control that
 * watches its focus, activation, visibility and enabled events, as well as VTFocusVisibility's
 * per-window signal. It creates the outline the first time the ring must show. On a focus gain it
 * waits for the next event-loop pass, then scrolls the control into view and sends an
 * accessibility focus event.
 */
#include "foundation/ui/VTFocusRing.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusVisibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

namespace {
const char* ringProperty = "vtFocusRing";

// The ancestor the outline lives in: the first one that clips its content.
QWidget* hostFor(QWidget* target)
{
    // The search starts at the parent. It stops at a QAbstractScrollArea viewport, or otherwise at
    // the top-level window, and gives null when the target has no parent.
    QWidget* w = target->parentWidget();
    while (w && !w->isWindow()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w)
            return w;
        w = w->parentWidget();
    }
    return w;
}
} // namespace

VTFocusOutline::VTFocusOutline(QWidget* target, qreal radius, bool active)
    : QWidget(nullptr), m_target(target), m_radius(radius)
{
    // Clicks pass through to whatever lies beneath, and only the ring is painted, leaving the rest
    // transparent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    vtEnsureAccessibility();
    // Follows the target itself always (it may be given a parent later), its
    // ancestors only while drawn.
    if (target) {
        target->installEventFilter(this);
        connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    }
    setActive(active);
}

VTFocusOutline::~VTFocusOutline()
{
    // Removes every filter from the ancestors and the target so that none of them keeps calling
    // into a deleted object.
    watchAncestors(false);
    if (m_target)
        m_target->removeEventFilter(this);
}

void VTFocusOutline::setActive(bool active)
{
    m_active = active;
    // The old ancestor filters are always dropped first, because the host or the chain may have
    // changed; ParentChange re-runs this method.
    watchAncestors(false);
    if (!active || !m_target) {
        hide();
        return;
    }
    attachToHost();
    if (!parentWidget())
        return; // a top-level control has no room around it
    watchAncestors(true);
    reposition();
    // Raised so that it draws over the control and its siblings in the host.
    raise();
    show();
}

void VTFocusOutline::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void VTFocusOutline::attachToHost()
{
    QWidget* host = hostFor(m_target);
    if (host && parentWidget() != host)
        setParent(host);
}

void VTFocusOutline::watchAncestors(bool watch)
{
    for (const QPointer<QWidget>& w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (!watch)
        return;
    // Only the ancestors between the target and the host are watched, since any of their moves
    // shift the target within the host.
    for (QWidget* w = m_target->parentWidget(); w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

void VTFocusOutline::reposition()
{
    QWidget* host = parentWidget();
    if (!m_target || !host)
        return;
    const QPoint origin = m_target->mapTo(host, QPoint(0, 0));
    // Example: a 100x30 control at (40, 20) in the host gives an outline at (34, 14), sized
    // 112x42.
    setGeometry(QRect(origin, m_target->size()).adjusted(-reach, -reach, reach, reach));
    // Stays hidden while the target or one of its ancestors below the host is hidden, even when
    // active.
    setVisible(m_active && m_target->isVisibleTo(host));
}

bool VTFocusOutline::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_active)
            reposition();
        break;
    case QEvent::ParentChange:
        // Re-runs setActive, which finds the host again and rebuilds the ancestor filters for the
        // new chain.
        if (m_active)
            setActive(true);
        break;
    default:
        break;
    }
    return false;
}

void VTFocusOutline::paintEvent(QPaintEvent*)
{
    if (!m_active || !m_target)
        return;
    QPainter painter(this);
    // Insetting by reach recovers the control's rectangle in outline coordinates.
    paint(painter, QRectF(rect()).adjusted(reach, reach, -reach, -reach), m_radius, m_target);
}

void VTFocusOutline::paint(QPainter& painter, const QRectF& controlRect, qreal radius, const QWidget* appearanceSource)
{
    const VTAppearanceMode mode = VTAppearance::of(appearanceSource);
    // The ring rect lies 3 px outside the control. A 6 px pen centred on it covers 0 to 6 px out
    // as the halo, and the 2 px pen covers 2 to 4 px out. The radius grows by 3 to stay
    // concentric.
    const QRectF ringRect = controlRect.adjusted(-3, -3, 3, 3);
    const qreal ringRadius = radius + 3;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(VTColor::surfaceBase().resolve(mode), 6));
    painter.drawRoundedRect(ringRect, ringRadius, ringRadius);
    painter.setPen(QPen(VTColor::focusRing().resolve(mode), 2));
    painter.drawRoundedRect(ringRect, ringRadius, ringRadius);
    painter.restore();
}

VTFocusRing* VTFocusRing::attach(QWidget* control, qreal radius)
{
    if (VTFocusRing* ring = of(control)) {
        ring->setRadius(radius);
        return ring;
    }
    return new VTFocusRing(control, radius);
}

VTFocusRing* VTFocusRing::of(const QWidget* control)
{
    // A null control gives null, and qobject_cast rejects a property that holds anything other
    // than a VTFocusRing.
    return control ? qobject_cast<VTFocusRing*>(control->property(ringProperty).value<QObject*>()) : nullptr;
}

VTFocusRing::VTFocusRing(QWidget* control, qreal radius) : QObject(control), m_control(control), m_radius(radius)
{
    control->setProperty(ringProperty, QVariant::fromValue<QObject*>(this));
    control->installEventFilter(this);
    // A key press or click elsewhere in the window sends no event to this control, so the signal
    // is what updates the ring; changes in other windows are ignored.
    connect(&VTFocusVisibility::instance(), &VTFocusVisibility::changed, this, [this](QWidget* window) {
        if (m_control->window() == window)
            sync();
    });
}

VTFocusRing::~VTFocusRing()
{
    // The outline is parented to the host and not to this object, so it is deleted here; the
    // QPointer makes this harmless if it is already gone.
    delete m_outline;
}

void VTFocusRing::setRadius(qreal radius)
{
    m_radius = radius;
    if (m_outline)
        m_outline->setRadius(radius);
}

bool VTFocusRing::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        sync();
        break;
    default:
        break;
    }
    return false;
}

void VTFocusRing::sync()
{
    const bool focused = m_control->hasFocus() && m_control->isActiveWindow() && m_control->isVisible();
    const bool showing = focused && VTFocusVisibility::ringFor(m_control);
    // The outline is created only when it first has to show, and it is touched only when the
    // showing state changes.
    if (showing != m_showing) {
        m_showing = showing;
        if (!m_outline && showing)
            m_outline = new VTFocusOutline(m_control, m_radius);
        if (m_outline)
            m_outline->setActive(showing);
    }
    // Scrolling into view and the accessibility event happen once per focus gain, not on every
    // sync.
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (!focused)
        return;
    // After the layout that follows the focus change; with or without a ring,
    // the focused control comes into view and to the accessibility layer.
    QTimer::singleShot(0, this, [this] {
        // The focus may have been lost again before the timer fires.
        if (!m_focused)
            return;
        reveal(m_control, m_control->rect().adjusted(-4, -4, 4, 4));
        QAccessibleEvent focused(m_control, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    });
}

void VTFocusRing::reveal(QWidget* widget, const QRect& rect)
{
    // Every enclosing QScrollArea is adjusted, from the innermost outwards, so nested areas each
    // bring the rect into view.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect inContent(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
        const QPoint centre = inContent.center();
        // ensureVisible takes a centre point and margins, and half the size plus 1 keeps the whole
        // rect visible. For example, a 108x38 rect at (10,10) gives centre (63,28) with margins 55
        // and 20.
        area->ensureVisible(centre.x(), centre.y(), inContent.width() / 2 + 1, inContent.height() / 2 + 1);
    }
}
