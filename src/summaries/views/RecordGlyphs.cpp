/*
 * Draws a fixed set of named symbols with QPainter primitives in one colour. paint checks the name
 * and fits the largest centred square into the target rectangle. It draws the symbol into an
 * offscreen image at twice the resolution and then paints that image. draw holds each symbol's
 * geometry as fractions of the square's side. RecordGlyphView is a fixed-size widget that stores a
 * symbol name and a colour token, and on each repaint calls paint with the token resolved against
 * itself.
 */
#include "summaries/views/RecordGlyphs.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

const QStringList& known()
{
    // These are the names isKnown accepts; draw has a branch for each, and any other name is
    // turned away before drawing.
    static const QStringList names{
        QStringLiteral("trash"),           QStringLiteral("doc.text"),
        QStringLiteral("list.bullet.clipboard"), QStringLiteral("magnifyingglass"),
        QStringLiteral("checkmark.circle.fill"), QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("pause.circle"),    QStringLiteral("ellipsis.circle"),
    };
    return names;
}

// Each glyph on a square of side d with its origin at the top left.
void draw(QPainter& p, const QString& s, double d, const QColor& c)
{
    // The stroke width is 8.5 percent of the side but never under one pixel: 1.105 px for a 13 px
    // glyph, 1 px for a 10 px one.
    const QPen line(c, qMax(1.0, d * 0.085), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    if (s == QLatin1String("trash")) {
        p.drawLine(QPointF(d * 0.16, d * 0.24), QPointF(d * 0.84, d * 0.24));
        p.drawLine(QPointF(d * 0.38, d * 0.24), QPointF(d * 0.42, d * 0.1));
        p.drawLine(QPointF(d * 0.42, d * 0.1), QPointF(d * 0.58, d * 0.1));
        p.drawLine(QPointF(d * 0.58, d * 0.1), QPointF(d * 0.62, d * 0.24));
        QPainterPath can;
        can.moveTo(d * 0.24, d * 0.3);
        can.lineTo(d * 0.3, d * 0.9);
        can.lineTo(d * 0.7, d * 0.9);
        can.lineTo(d * 0.76, d * 0.3);
        p.drawPath(can);
        p.drawLine(QPointF(d * 0.42, d * 0.42), QPointF(d * 0.43, d * 0.76));
        p.drawLine(QPointF(d * 0.58, d * 0.42), QPointF(d * 0.57, d * 0.76));
    } else if (s == QLatin1String("doc.text") || s == QLatin1String("list.bullet.clipboard")) {
        p.drawRoundedRect(QRectF(d * 0.2, d * 0.1, d * 0.6, d * 0.82), d * 0.08, d * 0.08);
        if (s == QLatin1String("list.bullet.clipboard")) {
            // The clip at the top is filled with the glyph colour, and the brush is reset right
            // after so that later shapes stay unfilled.
            p.setBrush(c);
            p.drawRoundedRect(QRectF(d * 0.36, d * 0.04, d * 0.28, d * 0.12), d * 0.04, d * 0.04);
            p.setBrush(Qt::NoBrush);
            for (const double y : {0.38, 0.55, 0.72}) {
                p.drawPoint(QPointF(d * 0.33, d * y));
                p.drawLine(QPointF(d * 0.44, d * y), QPointF(d * 0.68, d * y));
            }
        } else {
            for (const double y : {0.34, 0.5, 0.66})
                p.drawLine(QPointF(d * 0.32, d * y), QPointF(d * 0.68, d * y));
        }
    } else if (s == QLatin1String("magnifyingglass")) {
        p.drawEllipse(QPointF(d * 0.42, d * 0.42), d * 0.26, d * 0.26);
        p.drawLine(QPointF(d * 0.62, d * 0.62), QPointF(d * 0.88, d * 0.88));
    } else if (s == QLatin1String("checkmark.circle.fill")) {
        QPainterPath disc;
        disc.addEllipse(QPointF(d * 0.5, d * 0.5), d * 0.44, d * 0.44);
        // The check mark is erased out of the filled disc rather than drawn on it. With
        // DestinationOut the stroke's coverage clears the layer's pixels, so the mark shows
        // whatever lies behind the glyph. The black pen colour has no effect; only its coverage
        // counts.
        p.fillPath(disc, c);
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(QPen(Qt::black, d * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(d * 0.3, d * 0.52), QPointF(d * 0.44, d * 0.66), QPointF(d * 0.7, d * 0.36)});
        p.restore();
    } else if (s == QLatin1String("exclamationmark.triangle")) {
        QPainterPath triangle;
        triangle.moveTo(d * 0.5, d * 0.1);
        triangle.lineTo(d * 0.92, d * 0.86);
        triangle.lineTo(d * 0.08, d * 0.86);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(d * 0.5, d * 0.38), QPointF(d * 0.5, d * 0.6));
        p.drawPoint(QPointF(d * 0.5, d * 0.74));
    } else if (s == QLatin1String("pause.circle")) {
        p.drawEllipse(QPointF(d * 0.5, d * 0.5), d * 0.42, d * 0.42);
        p.drawLine(QPointF(d * 0.41, d * 0.34), QPointF(d * 0.41, d * 0.66));
        p.drawLine(QPointF(d * 0.59, d * 0.34), QPointF(d * 0.59, d * 0.66));
    } else if (s == QLatin1String("ellipsis.circle")) {
        p.drawEllipse(QPointF(d * 0.5, d * 0.5), d * 0.42, d * 0.42);
        // The dots are round-capped points, so the pen width of 11 percent of the side sets their
        // diameter.
        p.setPen(QPen(c, d * 0.11, Qt::SolidLine, Qt::RoundCap));
        for (const double x : {0.32, 0.5, 0.68})
            p.drawPoint(QPointF(d * x, d * 0.5));
    }
}

} // namespace

namespace RecordGlyphs {

bool isKnown(const QString& symbol)
{
    return known().contains(symbol);
}

void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour)
{
    // Unknown names and empty rectangles return before anything is saved or drawn.
    if (!isKnown(symbol) || rect.isEmpty())
        return;
    // Example: for a 20 by 13 rectangle at the origin the side is 13, and the translation moves
    // the square's top left to (3.5, 0), centring it horizontally.
    const double side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    // Drawn on a layer of its own so that cut-outs clear only the glyph.
    QImage layer(QSize(qCeil(side * 2), qCeil(side * 2)), QImage::Format_ARGB32_Premultiplied);
    // The image is twice the side in pixels with a device pixel ratio of 2, so its logical size
    // equals the side. A 13 px glyph uses a 26 by 26 image, and a side of 13.5 rounds up to 27.
    layer.setDevicePixelRatio(2);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The inner painter is scoped so that it has finished before the image is used as a
        // source.
        draw(p, symbol, side, colour);
    }
    painter.drawImage(QRectF(0, 0, side, side), layer);
    painter.restore();
}

} // namespace RecordGlyphs

RecordGlyphView::RecordGlyphView(QString symbol, const VTDynamicColor& colour, int side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_colour(&colour)
{
    vtHideFromAccessibility(this);
    setFixedSize(side, side);
}

void RecordGlyphView::setSymbol(const QString& symbol, const VTDynamicColor& colour)
{
    m_symbol = symbol;
    // Only the token's address is kept, so the caller's token must outlive the view.
    m_colour = &colour;
    update();
}

void RecordGlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The token is resolved against this widget at each paint, and the symbol is fitted to the
    // whole widget rectangle.
    RecordGlyphs::paint(painter, m_symbol, rect(), m_colour->resolve(this));
}
