/*
 * Draws a named symbol: the design system's glyph when VTSymbol knows the name, otherwise one of
 * three line drawings built here on a square of side d, placed with coordinates from 0 to 1.
 * HomeSymbolView wraps that drawing in a fixed-size square widget. The widget resolves its colour
 * token against itself on every paint, so the current appearance is used each time it repaints.
 */
#include "views/HomeSymbols.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace HomeSymbols {

void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour)
{
    if (VTSymbol::isKnown(symbol)) {
        VTSymbol::paint(painter, symbol, rect, colour);
        return;
    }
    // The square is the largest that fits, centred in rect: a 40×20 rect gives d = 20 and a box
    // running from x 10 to 30.
    const qreal d = qMin(rect.width(), rect.height());
    const QRectF box(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    // Maps fractions of the box to points, so at(0.5, 0.5) is the box centre whatever the box
    // size.
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * d, box.top() + y * d); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the side but never thinner than 1.2 px, so at d = 20 the pen is 2
    // px. Round caps make drawPoint come out as a dot.
    QPen pen(colour, qMax<qreal>(1.2, d * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A name that matches none of these branches paints nothing, and save/restore still leaves the
    // painter as it was.
    if (symbol == QLatin1String("arrow.right")) {
        painter.drawLine(at(0.12, 0.5), at(0.86, 0.5));
        QPainterPath head;
        head.moveTo(at(0.56, 0.2));
        head.lineTo(at(0.86, 0.5));
        head.lineTo(at(0.56, 0.8));
        painter.drawPath(head);
    } else if (symbol == QLatin1String("list.bullet.clipboard")) {
        painter.drawRoundedRect(QRectF(at(0.16, 0.12), at(0.84, 0.94)), d * 0.1, d * 0.1);
        // The clip at the top is filled, then the brush is cleared again so the rows below are
        // drawn only as outlines.
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(at(0.36, 0.04), at(0.64, 0.18)), d * 0.04, d * 0.04);
        painter.setBrush(Qt::NoBrush);
        for (const qreal y : {0.38, 0.56, 0.74}) {
            painter.drawPoint(at(0.32, y));
            painter.drawLine(at(0.46, y), at(0.70, y));
        }
    } else if (symbol == QLatin1String("person.crop.circle.badge.exclamationmark")) {
        painter.drawEllipse(QRectF(at(0.04, 0.08), at(0.80, 0.84)));
        painter.drawEllipse(QRectF(at(0.30, 0.22), at(0.54, 0.46)));
        QPainterPath shoulders;
        shoulders.moveTo(at(0.18, 0.72));
        shoulders.quadTo(at(0.42, 0.48), at(0.66, 0.72));
        painter.drawPath(shoulders);
        // The exclamation badge sits at x 0.90, outside the circle, which ends at 0.80.
        painter.drawLine(at(0.90, 0.50), at(0.90, 0.76));
        painter.drawPoint(at(0.90, 0.92));
    }
    painter.restore();
}

} // namespace HomeSymbols

HomeSymbolView::HomeSymbolView(const QString& symbol, const VTDynamicColor& colour, int side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_colour(&colour)
{
    // The view is decorative only and is skipped by screen readers. Its fixed square size keeps
    // the symbol square.
    vtHideFromAccessibility(this);
    setFixedSize(side, side);
}

void HomeSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // m_colour points at a token the caller passed by reference, so that token must outlive the
    // view.
    HomeSymbols::paint(painter, m_symbol, QRectF(rect()), m_colour->resolve(this));
}
