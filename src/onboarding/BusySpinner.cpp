/*
 * Draws a faint ring under a 100° arc; a timer, running only while the widget is shown, advances
 * the arc 30° every 80 ms, a full turn in 12 steps.
 */
#include "onboarding/BusySpinner.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"

#include <QPainter>

BusySpinner::BusySpinner(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    vtHideFromAccessibility(this); // the text beside it says what is going on
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the side but never drops below 1.5 px.
    const qreal width = std::max(1.5, m_side / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(width, width, -width, -width);
    QColor faint = VTColor::textSecondary().resolve(this);
    faint.setAlphaF(faint.alphaF() * 0.25);
    painter.setPen(QPen(faint, width));
    painter.drawEllipse(ring);
    painter.setPen(QPen(VTColor::textSecondary().resolve(this), width, Qt::SolidLine, Qt::RoundCap));
    // Qt angles run counter-clockwise in sixteenths of a degree; a start of 90 − m_angle with a
    // negative span draws clockwise from the top and turns clockwise as m_angle grows.
    painter.drawArc(ring, (90 - m_angle) * 16, -100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}
