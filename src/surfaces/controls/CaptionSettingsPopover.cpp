/*
 * Hosts an IslandSettingsCard in a frameless, translucent popup and draws the bubble and arrow
 * around it. arrange() gets a frame and an arrow position from PopoverPlacement based on the
 * card's size, then reserves the arrow height as a margin on the arrow's side; paintEvent() draws
 * from that same result. openAt() measures the anchor in global coordinates, arranges, shows, and
 * focuses the card. A press on the anchor sets WA_NoMouseReplay so the closing press is not passed
 * on to it. The flag is cleared on each show, and each hide emits dismissed().
 */
#include "surfaces/controls/CaptionSettingsPopover.h"

#include "foundation/ui/VTColor.h"
#include "surfaces/controls/IslandSettingsCard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

CaptionSettingsPopover::CaptionSettingsPopover(CaptionState& state, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("caption-settings-popover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the window follow the layout's size hint, card plus arrow margin;
    // arrange() then sets the position.
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_card = new IslandSettingsCard(state, this);
    column->addWidget(m_card);
}

void CaptionSettingsPopover::arrange(const QRectF& anchor, const QRectF& available)
{
    // Activating the layout first makes the card's hint current before it is measured.
    layout()->activate();
    // The card's own fixed width bounds its hint.
    const QSize body = m_card->sizeHint().expandedTo(m_card->minimumSize()).boundedTo(m_card->maximumSize());
    m_placement = PopoverPlacement::place(anchor, QSizeF(body), available, m_shape);
    const int arrow = qRound(m_shape.arrowHeight);
    // The arrow strip lies below the card when the popover is above the anchor, and above the card
    // otherwise, so the card never covers the arrow.
    layout()->setContentsMargins(0, m_placement.above ? 0 : arrow, 0, m_placement.above ? arrow : 0);
    setGeometry(m_placement.frame.toAlignedRect());
    update();
}

void CaptionSettingsPopover::openAt(QWidget* anchor)
{
    m_anchor = anchor;
    if (!anchor)
        return;
    const QRectF anchorRect(anchor->mapToGlobal(QPoint(0, 0)), QSizeF(anchor->size()));
    QScreen* screen = anchor->screen();
    // Without a screen, the available area is the anchor rectangle grown by 2000 px on every side.
    const QRectF available = screen ? QRectF(screen->availableGeometry()) : anchorRect.adjusted(-2000, -2000, 2000, 2000);
    arrange(anchorRect, available);
    show();
    raise();
    activateWindow();
    m_card->setFocus(Qt::PopupFocusReason);
}

void CaptionSettingsPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double arrowH = m_shape.arrowHeight;
    // The half-pixel inset puts the 1 px outline on whole pixels inside the window.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF body = m_placement.above ? whole.adjusted(0, 0, 0, -arrowH) : whole.adjusted(0, arrowH, 0, 0);
    QPainterPath shape;
    shape.addRoundedRect(body, m_shape.cornerRadius, m_shape.cornerRadius);
    QPainterPath arrow;
    const double x = m_placement.arrowX;
    const double half = m_shape.arrowHalfWidth;
    if (m_placement.above) {
        // The arrow's base starts one pixel inside the body so the union has no seam; its tip
        // reaches the window edge.
        arrow.moveTo(x - half, body.bottom() - 1);
        arrow.lineTo(x, whole.bottom());
        arrow.lineTo(x + half, body.bottom() - 1);
    } else {
        arrow.moveTo(x - half, body.top() + 1);
        arrow.lineTo(x, whole.top());
        arrow.lineTo(x + half, body.top() + 1);
    }
    arrow.closeSubpath();
    // Uniting and simplifying yields one outline, so the stroke runs around the body and arrow
    // together, with no line across the arrow's base.
    shape = shape.united(arrow).simplified();
    painter.fillPath(shape, VTColor::surfaceBase().resolve(this));
    QColor edge = VTColor::textTertiary().resolve(this);
    edge.setAlphaF(edge.alphaF() * 0.45);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

void CaptionSettingsPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaptionSettingsPopover::mousePressEvent(QMouseEvent* event)
{
    // A press on the control that opened the popover closes it, and only that.
    if (m_anchor && !rect().contains(event->position().toPoint())) {
        const QPoint inAnchor = m_anchor->mapFromGlobal(event->globalPosition().toPoint());
        // With WA_NoMouseReplay set, Qt does not pass the closing press on to the anchor, so the
        // anchor does not reopen the popover at once.
        if (m_anchor->rect().contains(inAnchor))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);
}

bool CaptionSettingsPopover::event(QEvent* event)
{
    // Cleared on each show, so a flag left by an earlier anchor press does not suppress replay for
    // a later outside press.
    if (event->type() == QEvent::Show)
        setAttribute(Qt::WA_NoMouseReplay, false);
    return QWidget::event(event);
}

void CaptionSettingsPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Every hide emits dismissed(), whether it comes from Escape, an outside click or a hide from
    // code.
    Q_EMIT dismissed();
}
