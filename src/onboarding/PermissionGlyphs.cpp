/*
 * Draws each glyph of the permission pages with one QPainter, in coordinates relative to the
 * largest square in the target rect. Most glyphs are stroked with a round-capped pen; the speaker
 * is partly filled, and the check-mark circle is painted onto an offscreen image first. The
 * painter's state is saved and restored around the drawing, so callers keep their own pen and
 * brush.
 */
#include "onboarding/PermissionGlyphs.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace PermissionGlyphs {

void paint(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& colour)
{
    // d is the square's side and o its top-left corner; at() maps 0 … 1 coordinates into it. A 28
    // × 22 rect gives d = 22, with the square 3 px in from each side.
    const qreal d = std::min(rect.width(), rect.height());
    const QPointF o(rect.center().x() - d / 2, rect.center().y() - d / 2);
    const auto at = [&](qreal x, qreal y) { return o + QPointF(x * d, y * d); };
    const auto box = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * d, h * d)); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke width is 9 % of the side but at least 1 px: d = 22 gives 1.98 px, and d = 10
    // gives 1 px.
    const QPen stroke(colour, std::max(1.0, d * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::speaker: {
        QPainterPath body;
        body.moveTo(at(0.10, 0.38));
        body.lineTo(at(0.26, 0.38));
        body.lineTo(at(0.48, 0.18));
        body.lineTo(at(0.48, 0.82));
        body.lineTo(at(0.26, 0.62));
        body.lineTo(at(0.10, 0.62));
        body.closeSubpath();
        painter.setBrush(colour);
        painter.drawPath(body);
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: each arc spans 100°, from −50° to +50° around the
        // rightward direction, and the two arcs are nested.
        painter.drawArc(box(0.42, 0.32, 0.24, 0.36), -50 * 16, 100 * 16);
        painter.drawArc(box(0.40, 0.18, 0.46, 0.64), -50 * 16, 100 * 16);
        break;
    }
    case Glyph::waveform: {
        const qreal heights[] = {0.18, 0.42, 0.66, 0.36, 0.54, 0.24};
        for (int i = 0; i < 6; ++i) {
            // The bars sit at x = 0.14 … 0.86 in steps of 0.144, each centred vertically.
            const qreal x = 0.14 + i * 0.144;
            painter.drawLine(at(x, 0.5 - heights[i] / 2), at(x, 0.5 + heights[i] / 2));
        }
        break;
    }
    case Glyph::keyboard: {
        painter.drawRoundedRect(box(0.06, 0.24, 0.88, 0.52), d * 0.08, d * 0.08);
        // A slightly thinner pen, so its round points read as keys.
        painter.setPen(QPen(colour, std::max(1.0, d * 0.08), Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 5; ++i)
                painter.drawPoint(at(0.22 + i * 0.14, 0.38 + row * 0.12));
        }
        painter.drawLine(at(0.32, 0.63), at(0.68, 0.63));
        break;
    }
    case Glyph::checkmarkCircle: {
        // The tick is cut out of the disc on a layer of its own, so whatever
        // lies beneath shows through it.
        const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The layer has the device's pixel density: d = 14 at ratio 2 gives a 28 px image, which
        // is scaled back into the 14-unit square when drawn.
        const int side = std::max(1, int(std::ceil(d * scale)));
        QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            const qreal s = side;
            p.drawEllipse(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s));
            QPainterPath tick;
            tick.moveTo(0.28 * s, 0.52 * s);
            tick.lineTo(0.44 * s, 0.67 * s);
            tick.lineTo(0.72 * s, 0.36 * s);
            // Clear mode erases the disc's pixels under the tick's stroke.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.strokePath(tick, QPen(Qt::black, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.drawImage(QRectF(o, QSizeF(d, d)), layer);
        break;
    }
    case Glyph::grip:
        for (int i = 0; i < 3; ++i)
            painter.drawLine(at(0.2, 0.3 + i * 0.2), at(0.8, 0.3 + i * 0.2));
        break;
    case Glyph::terminal:
        painter.drawRoundedRect(box(0.06, 0.14, 0.88, 0.72), d * 0.1, d * 0.1);
        painter.drawPolyline(QPolygonF({at(0.24, 0.38), at(0.38, 0.5), at(0.24, 0.62)}));
        painter.drawLine(at(0.46, 0.64), at(0.70, 0.64));
        break;
    }
    painter.restore();
}

} // namespace PermissionGlyphs
