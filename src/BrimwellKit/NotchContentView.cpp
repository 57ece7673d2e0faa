#include "BrimwellKit/NotchContentView.h"

#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/NotchEnvironment.h"
#include "BrimwellKit/NotchShape.h"
#include "BrimwellKit/ViewTransition.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// A slot's widget between gone (0) and there (1) is painted from its snapshot.
bool onItsWay(double presence)
{
    return presence > 0 && presence < 1;
}

const SpringCurve kWidthSpring(0.5, 1.0);
const SpringCurve kHoverSpring(0.4, 0.85);
}

NotchContentView::NotchContentView(Brimwell& presenter, BrimwellStyle resolved, QWidget* parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_resolved(resolved)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    NotchEnvironment::setStyle(this, resolved);
    if (!resolved.isNotch()) {
        // The floating panel is black too: its content takes the dark scheme's text colours.
        QPalette dark = palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(255, 255, 255));
        dark.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 153));
        dark.setColor(QPalette::Window, QColor(0, 0, 0));
        setPalette(dark);
    }

    auto makeSlot = [this](QWidget* content, std::optional<BrimwellSection> section) {
        Slot slot;
        slot.holder = new QWidget(this);
        slot.holder->setAttribute(Qt::WA_TranslucentBackground);
        if (section)
            NotchEnvironment::setSection(slot.holder, *section);
        slot.content = content;
        content->setParent(slot.holder);
        content->show();
        content->installEventFilter(this); // size hint changes
        slot.holder->hide();
        return slot;
    };
    m_expanded = makeSlot(presenter.expandedContent(), std::nullopt);
    m_leading = makeSlot(presenter.compactLeadingContent(), BrimwellSection::CompactLeading);
    m_trailing = makeSlot(presenter.compactTrailingContent(), BrimwellSection::CompactTrailing);

    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double progress = v.toDouble();
        const double t = progress >= 1 ? 1.0 : m_spring.valueAt(progress * m_springSeconds);
        m_shown = NotchLayout::interpolate(m_from, m_target, t);
        placeSlots();
        update();
    });

    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (std::exchange(m_relayoutPending, false))
            relayout(kWidthSpring);
    });
    connect(&presenter, &Brimwell::stateChanged, this, [this] { relayout(m_presenter.stateAnimation()); });
    connect(&presenter, &Brimwell::isHoveringChanged, this, [this] { relayout(kHoverSpring); });
    connect(&presenter, &Brimwell::notchSizeChanged, this, [this] { relayout(kWidthSpring); });
    connect(&presenter, &Brimwell::menubarHeightChanged, this, [this] { relayout(kWidthSpring); });
    connect(&presenter, &Brimwell::disableCompactLeadingChanged, this, [this](bool disabled) {
        if (disabled)
            m_leadingWidth = 0;
        relayout(kWidthSpring);
    });
    connect(&presenter, &Brimwell::disableCompactTrailingChanged, this, [this](bool disabled) {
        if (disabled)
            m_trailingWidth = 0;
        relayout(kWidthSpring);
    });

    // A new view starts from the presenter's current state, without animation.
    measureSlots();
    m_target = NotchLayout::compute(input());
    m_from = m_shown = m_target;
    placeSlots();
}

NotchContentView::~NotchContentView()
{
    for (Slot* slot : {&m_expanded, &m_leading, &m_trailing}) {
        slot->content->removeEventFilter(this);
        if (slot->content->parentWidget() == slot->holder)
            m_presenter.shelve(slot->content);
    }
}

NotchLayoutInput NotchContentView::input() const
{
    NotchLayoutInput in;
    in.configured = m_presenter.style();
    in.resolved = m_resolved;
    in.state = m_presenter.state();
    in.notch = m_presenter.notchSize();
    in.menubarHeight = m_presenter.menubarHeight();
    in.hovering = m_presenter.isHovering();
    in.increaseShadow = m_presenter.hoverBehavior().contains(BrimwellHoverBehavior::IncreaseShadow);
    in.leadingDisabled = m_presenter.disableCompactLeading();
    in.trailingDisabled = m_presenter.disableCompactTrailing();
    in.leadingWidth = m_leadingWidth;
    in.trailingWidth = m_trailingWidth;
    in.expandedContent = QSizeF(m_expanded.content->sizeHint().expandedTo(QSize(0, 0)));
    return in;
}

void NotchContentView::measureSlots()
{
    // A slot is measured while it is in use; one that leaves keeps its width.
    const bool compact = m_presenter.state() == BrimwellState::Compact;
    if (compact && !m_presenter.disableCompactLeading())
        m_leadingWidth = m_leading.content->sizeHint().width() + NotchLayout::kSlotSideInset;
    if (compact && !m_presenter.disableCompactTrailing())
        m_trailingWidth = m_trailing.content->sizeHint().width() + NotchLayout::kSlotSideInset;
}

void NotchContentView::relayout(const SpringCurve& animation)
{
    measureSlots();
    const NotchLayout next = NotchLayout::compute(input());
    // Leaving widgets are painted from how they look now; arriving ones from
    // how they will look in their new place. A widget that stays (or stays
    // away) is not painted from a picture, so none is taken of it.
    snapshot(m_expanded, m_shown.expandedPresence, next.expandedPresence,
             m_shown.expandedPresence > 0 ? m_shown.expandedRect : next.expandedRect);
    snapshot(m_leading, m_shown.leadingPresence, next.leadingPresence,
             m_shown.leadingPresence > 0 ? m_shown.leadingRect : next.leadingRect);
    snapshot(m_trailing, m_shown.trailingPresence, next.trailingPresence,
             m_shown.trailingPresence > 0 ? m_shown.trailingRect : next.trailingRect);
    m_from = m_shown;
    m_target = next;
    m_spring = animation;
    // The spring runs until less than half a pixel of its way is left. Its
    // later frames would each repaint the whole island for a picture that
    // does not move, or moves by a shade of an edge.
    const double change = NotchLayout::visibleChange(m_shown, next);
    m_springSeconds = change > 0.5 ? animation.restTime(0.5 / change) : 0.0;
    m_animation.stop();
    m_animation.setDuration(std::max(1, int(std::ceil(m_springSeconds * 1000))));
    m_animation.start();
    placeSlots();
    update();
}

void NotchContentView::finishAnimations()
{
    m_animation.stop();
    if (std::exchange(m_relayoutPending, false)) {
        relayout(kWidthSpring);
        m_animation.stop();
    }
    m_shown = m_from = m_target;
    placeSlots();
    update();
}

void NotchContentView::snapshot(Slot& slot, double shownPresence, double nextPresence, const QRectF& rect)
{
    // Only a presence strictly between 0 and 1 paints the snapshot (see paintEvent).
    const bool resting = shownPresence == nextPresence && (shownPresence <= 0 || shownPresence >= 1);
    const QSize size = rect.size().toSize();
    if (resting || size.isEmpty()) {
        slot.snapshot = QPixmap();
        slot.blurs.clear();
        return;
    }
    slot.holder->resize(size);
    slot.content->setGeometry(QRect(QPoint(0, 0), size));
    slot.snapshot = slot.holder->grab();
    ++m_snapshots;
}

QPointF NotchContentView::origin() const
{
    return QPointF((width() - m_shown.size.width()) / 2.0 + m_shown.offset.x(), m_shown.offset.y());
}

QRectF NotchContentView::targetRect(BrimwellSection section) const
{
    const QPointF o((width() - m_target.size.width()) / 2.0 + m_target.offset.x(), m_target.offset.y());
    switch (section) {
    case BrimwellSection::Expanded:
        return m_target.expandedRect.translated(o);
    case BrimwellSection::CompactLeading:
        return m_target.leadingRect.translated(o);
    case BrimwellSection::CompactTrailing:
        return m_target.trailingRect.translated(o);
    }
    return {};
}

void NotchContentView::placeSlots()
{
    const QPointF o = origin();
    auto place = [o](Slot& slot, const QRectF& rect, double presence) {
        const bool settled = presence >= 1.0;
        if (settled) {
            const QRect r = rect.translated(o).toRect();
            slot.holder->setGeometry(r);
            slot.content->setGeometry(QRect(QPoint(0, 0), r.size()));
        }
        slot.holder->setVisible(settled && !rect.isEmpty());
    };
    place(m_expanded, m_shown.expandedRect, m_shown.expandedPresence);
    place(m_leading, m_shown.leadingRect, m_shown.leadingPresence);
    place(m_trailing, m_shown.trailingRect, m_shown.trailingPresence);
    const QPainterPath outline = outlinePath();
    if (outline != m_lastOutline) {
        m_lastOutline = outline;
        Q_EMIT outlineChanged();
    }
}

QRegion NotchContentView::opaqueBody() const
{
    return NotchShape::opaqueBody(m_shown.outline.translated(origin()), m_shown.topRadius, m_shown.bottomRadius,
                                  m_shown.floating);
}

bool NotchContentView::transitioning() const
{
    return onItsWay(m_shown.expandedPresence) || onItsWay(m_shown.leadingPresence)
        || onItsWay(m_shown.trailingPresence);
}

QPainterPath NotchContentView::outlinePath() const
{
    const QRectF r = m_shown.outline.translated(origin());
    if (m_shown.floating) {
        QPainterPath p;
        p.addRoundedRect(r, m_shown.topRadius, m_shown.topRadius);
        return p;
    }
    return NotchShape::path(r, m_shown.topRadius, m_shown.bottomRadius);
}

void NotchContentView::paintShadow(QPainter& painter, const QPainterPath& outline)
{
    if (m_shown.shadowOpacity <= 0 || m_shown.shadowRadius < 0.5)
        return;
    NotchShadow::Shape shape;
    shape.outline = outline;
    shape.floating = m_shown.floating;
    shape.topRadius = m_shown.topRadius;
    shape.bottomRadius = m_shown.bottomRadius;
    shape.blurRadius = m_shown.shadowRadius;
    // While the outline moves, the last blur is stretched; the size it
    // settles at is blurred once.
    const bool settled = m_animation.state() != QAbstractAnimation::Running;
    const NotchShadow::Drawn* shadow = m_shadow.shadowOf(shape, settled);
    if (!shadow)
        return;
    painter.save();
    painter.setOpacity(m_shown.shadowOpacity);
    painter.drawImage(shadow->at, shadow->image);
    painter.restore();
}

void NotchContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Most repaints are of a client widget inside the body (a caption line
    // that changed): there the content is plain black under the widget, and
    // neither the shadow nor the outline's edge reaches in.
    if (!transitioning() && (event->region() - opaqueBody()).isEmpty()) {
        for (const QRect& r : event->region())
            painter.fillRect(r, QColor(0, 0, 0));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = outlinePath();
    paintShadow(painter, outline);
    painter.fillPath(outline, QColor(0, 0, 0));

    // Widgets on their way in or out, from their snapshots.
    painter.setClipPath(outline);
    const QPointF o = origin();
    const bool notch = !m_shown.floating;
    auto paintMoving = [&](Slot& slot, const QRectF& rect, double presence, const ViewTransition& t) {
        if (onItsWay(presence))
            t.paint(painter, slot.snapshot, rect.translated(o), presence, &slot.blurs);
    };
    paintMoving(m_expanded, m_shown.expandedRect, m_shown.expandedPresence,
                notch ? ViewTransition::expandedNotch() : ViewTransition::expandedFloating());
    paintMoving(m_leading, m_shown.leadingRect, m_shown.leadingPresence, ViewTransition::leadingSlot());
    paintMoving(m_trailing, m_shown.trailingRect, m_shown.trailingPresence, ViewTransition::trailingSlot());
}

void NotchContentView::resizeEvent(QResizeEvent*)
{
    placeSlots();
}

void NotchContentView::mouseMoveEvent(QMouseEvent* event)
{
    m_presenter.updateHoverState(outlinePath().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void NotchContentView::enterEvent(QEnterEvent* event)
{
    // On X11 the input region is the outline, so entering the window is entering it.
    m_presenter.updateHoverState(outlinePath().contains(event->position()));
}

void NotchContentView::leaveEvent(QEvent*)
{
    m_presenter.updateHoverState(false);
}

bool NotchContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A client widget's size changed: measure and lay out again, once a
        // running animation has ended (a change during it is not lost).
        Q_UNUSED(watched);
        if (m_animation.state())
            m_relayoutPending = true;
        else
            relayout(kWidthSpring);
    }
    return QWidget::eventFilter(watched, event);
}
