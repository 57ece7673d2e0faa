/*
 * Draws a named monochrome symbol by rendering it into an offscreen mask at device resolution,
 * then tinting and drawing that mask. Two tables decide where the shape comes from: the local one
 * here and the page-glyph table, each mapping a design name to a freedesktop theme name. paint()
 * tries the theme icon first, then the page glyphs, then the local glyphs. The glyph sources draw
 * black shapes so that the final SourceIn fill can recolour any of them by coverage alone.
 */
#include "foundation/ui/VTSymbol.h"

#include "foundation/ui/VTSymbolPageGlyphs.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Entries with an empty value are known symbols that skip the theme and always use drawGlyph,
// because freedesktopName returns that empty string for them.
const QHash<QString, QString>& names()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("dialog-information-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("media-playback-pause-symbolic")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start-symbolic")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause-symbolic")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        // No freedesktop icon shows a row growing or shrinking in height: always the glyph below.
        {QStringLiteral("rectangle.expand.vertical"), QString()},
        {QStringLiteral("rectangle.compress.vertical"), QString()},
    };
    return table;
}

// Glyphs on a unit square of side `d`, drawn in opaque black; holes are cleared.
void clearPath(QPainter& p, const QPainterPath& path)
{
    // Saved and restored so the Clear mode does not carry over into later drawing on the same
    // painter; Clear zeroes alpha inside the path, so it must run after the shape it cuts into is
    // filled.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(path, Qt::black);
    p.restore();
}

// Two rounded bars of width 0.14d, set symmetrically about the centre with a gap of 1.2w: for d =
// 50, w = 7 and the bars start at x = 13.8 and x = 29.2.
QPainterPath bars(double d, double top, double height)
{
    QPainterPath path;
    const double w = d * 0.14;
    path.addRoundedRect(QRectF(d * 0.5 - w * 1.6, top, w, height), w / 3, w / 3);
    path.addRoundedRect(QRectF(d * 0.5 + w * 0.6, top, w, height), w / 3, w / 3);
    return path;
}

// Callers pass d as the mask's side in pixels; a symbol not listed here leaves the mask untouched,
// and pen and brush are left changed on the painter.
void drawGlyph(QPainter& p, const QString& symbol, double d)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPen stroke(Qt::black, d * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (symbol == QLatin1String("exclamationmark.triangle.fill")) {
        QPainterPath triangle;
        triangle.moveTo(d * 0.5, d * 0.08);
        triangle.lineTo(d * 0.96, d * 0.9);
        triangle.lineTo(d * 0.04, d * 0.9);
        triangle.closeSubpath();
        // The triangle is both stroked with a thick round-joined pen and filled, which rounds its
        // corners; the mark is cleared out of it afterwards.
        p.setPen(QPen(Qt::black, d * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(triangle);
        QPainterPath mark;
        mark.addRoundedRect(QRectF(d * 0.455, d * 0.34, d * 0.09, d * 0.3), d * 0.04, d * 0.04);
        mark.addEllipse(QPointF(d * 0.5, d * 0.75), d * 0.055, d * 0.055);
        clearPath(p, mark);
    } else if (symbol == QLatin1String("info.circle.fill")) {
        p.drawEllipse(QRectF(d * 0.04, d * 0.04, d * 0.92, d * 0.92));
        QPainterPath mark;
        mark.addRoundedRect(QRectF(d * 0.455, d * 0.42, d * 0.09, d * 0.34), d * 0.04, d * 0.04);
        mark.addEllipse(QPointF(d * 0.5, d * 0.29), d * 0.06, d * 0.06);
        clearPath(p, mark);
    } else if (symbol == QLatin1String("pause.circle.fill")) {
        p.drawEllipse(QRectF(d * 0.04, d * 0.04, d * 0.92, d * 0.92));
        clearPath(p, bars(d, d * 0.3, d * 0.4));
    } else if (symbol == QLatin1String("xmark")) {
        p.setPen(stroke);
        p.drawLine(QPointF(d * 0.22, d * 0.22), QPointF(d * 0.78, d * 0.78));
        p.drawLine(QPointF(d * 0.78, d * 0.22), QPointF(d * 0.22, d * 0.78));
    } else if (symbol == QLatin1String("play.fill")) {
        QPainterPath triangle;
        triangle.moveTo(d * 0.25, d * 0.12);
        triangle.lineTo(d * 0.85, d * 0.5);
        triangle.lineTo(d * 0.25, d * 0.88);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else if (symbol == QLatin1String("pause.fill")) {
        p.drawPath(bars(d, d * 0.14, d * 0.72));
    } else if (symbol == QLatin1String("stop.fill")) {
        p.drawRoundedRect(QRectF(d * 0.16, d * 0.16, d * 0.68, d * 0.68), d * 0.1, d * 0.1);
    } else if (symbol == QLatin1String("gearshape")) {
        p.setPen(QPen(Qt::black, d * 0.09));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(d / 2, d / 2), d * 0.27, d * 0.27);
        p.drawEllipse(QPointF(d / 2, d / 2), d * 0.1, d * 0.1);
        p.setPen(QPen(Qt::black, d * 0.14, Qt::SolidLine, Qt::FlatCap));
        // Eight teeth, one every 45 degrees, each a flat-capped segment from radius 0.3d to 0.44d,
        // just outside the ring drawn at 0.27d.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(d / 2 + std::cos(a) * d * 0.3, d / 2 + std::sin(a) * d * 0.3),
                       QPointF(d / 2 + std::cos(a) * d * 0.44, d / 2 + std::sin(a) * d * 0.44));
        }
    } else if (symbol == QLatin1String("rectangle.expand.vertical")
               || symbol == QLatin1String("rectangle.compress.vertical")) {
        p.setPen(QPen(Qt::black, d * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(d * 0.12, d * 0.3, d * 0.76, d * 0.4), d * 0.08, d * 0.08);
        const bool expand = symbol == QLatin1String("rectangle.expand.vertical");
        p.setPen(stroke);
        // Expand puts the chevron tips farther out than their bases (0.04 against 0.16 from the
        // edge), so they point away from the rectangle; compress reverses this (0.2 against 0.06),
        // so they point toward it.
        const double tip = expand ? 0.04 : 0.2;
        const double base = expand ? 0.16 : 0.06;
        for (const double sign : {1.0, -1.0}) {
            // sign > 0 draws the top chevron; sign < 0 mirrors the same offsets from the bottom
            // edge, so a tip of 0.04 becomes y = 0.96d.
            const double y0 = sign > 0 ? d * tip : d * (1 - tip);
            const double y1 = sign > 0 ? d * base : d * (1 - base);
            p.drawLine(QPointF(d * 0.38, y1), QPointF(d * 0.5, y0));
            p.drawLine(QPointF(d * 0.62, y1), QPointF(d * 0.5, y0));
        }
    }
}
} // namespace

namespace VTSymbol {

QString freedesktopName(const QString& symbol)
{
    // A name in the local table wins even when its value is empty; otherwise the page table's
    // value is returned, or an empty string for an unknown name.
    return names().value(symbol, VTSymbolPageGlyphs::names().value(symbol));
}

bool isKnown(const QString& symbol)
{
    return names().contains(symbol) || VTSymbolPageGlyphs::names().contains(symbol);
}

void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour)
{
    if (!isKnown(symbol) || rect.isEmpty())
        return;
    // Example: a 40 by 24 rect at device pixel ratio 2 gives side 24, a square shifted 8 px right,
    // and a 48 px mask; max(1, ...) keeps the mask at least one pixel wide.
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, qCeil(side * ratio));

    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        const QString themed = freedesktopName(symbol);
        // The theme icon is used only when there is a name and the theme has it;
        // VTSymbolPageGlyphs::draw returns false for names it does not hold, which sends those to
        // the local glyphs.
        if (!themed.isEmpty() && QIcon::hasThemeIcon(themed))
            QIcon::fromTheme(themed).paint(&p, QRect(0, 0, pixels, pixels));
        else if (!VTSymbolPageGlyphs::draw(p, symbol, pixels))
            drawGlyph(p, symbol, pixels);
        // Tint: keep the shape's coverage, take the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps each pixel's alpha from the shape and takes the colour, so themed icons
        // of any colour and the black glyphs come out alike; it must run after the shape is drawn.
        p.fillRect(mask.rect(), colour);
    }
    // With the ratio set, drawImage places the mask at the square's logical size rather than its
    // pixel size.
    mask.setDevicePixelRatio(ratio);
    painter.drawImage(square.topLeft(), mask);
}

} // namespace VTSymbol
