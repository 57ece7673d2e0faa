/*
 * Holds VTSymbol's second symbol table and its fallback glyphs: names() maps each design name to a
 * freedesktop icon name, and draw() renders the same names as black outlines on a square of side
 * d. draw() checks names() first, so a symbol drawn here must also be listed in the table.
 */
#include "foundation/ui/VTSymbolPageGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace VTSymbolPageGlyphs {

const QHash<QString, QString>& names()
{
    // Each key here also needs a branch in draw(); a listed key with no branch makes draw() return
    // true with nothing drawn.
    static const QHash<QString, QString> table{
        {QStringLiteral("captions.bubble"), QStringLiteral("media-view-subtitles-symbolic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("character.book.closed"), QStringLiteral("accessories-dictionary-symbolic")},
        {QStringLiteral("globe"), QStringLiteral("preferences-desktop-locale-symbolic")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-about-symbolic")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default-symbolic")},
    };
    return table;
}

bool draw(QPainter& p, const QString& symbol, double d)
{
    if (!names().contains(symbol))
        return false;
    // One round-capped pen of width 0.08d with no brush, so each branch draws outlines unless it
    // switches pen or brush itself.
    p.setRenderHint(QPainter::Antialiasing);
    const QPen line(Qt::black, d * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    if (symbol == QLatin1String("captions.bubble")) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(d * 0.08, d * 0.14, d * 0.84, d * 0.58), d * 0.14, d * 0.14);
        QPainterPath tail;
        tail.moveTo(d * 0.3, d * 0.7);
        tail.lineTo(d * 0.26, d * 0.9);
        tail.lineTo(d * 0.48, d * 0.72);
        // Uniting the bubble with the tail gives one outline, so no stroke crosses the base of the
        // tail.
        p.drawPath(bubble.united(tail));
        p.drawLine(QPointF(d * 0.26, d * 0.36), QPointF(d * 0.6, d * 0.36));
        p.drawLine(QPointF(d * 0.26, d * 0.52), QPointF(d * 0.74, d * 0.52));
    } else if (symbol == QLatin1String("clock.arrow.circlepath")) {
        const QRectF ring(d * 0.12, d * 0.12, d * 0.76, d * 0.76);
        // Qt angles are in sixteenths of a degree and run counter-clockwise; the negative span
        // goes 320 degrees clockwise from 200, leaving a 40 degree gap where the arrow head sits.
        p.drawArc(ring, 200 * 16, -320 * 16);
        // The arrow head at the open end of the ring.
        const double a = qDegreesToRadians(200.0);
        // The y term subtracts the sine because Qt's angles grow counter-clockwise while widget y
        // grows downward.
        const QPointF end(ring.center().x() + std::cos(a) * ring.width() / 2,
                          ring.center().y() - std::sin(a) * ring.height() / 2);
        p.drawLine(end, end + QPointF(-d * 0.1, -d * 0.1));
        p.drawLine(end, end + QPointF(d * 0.12, -d * 0.04));
        p.drawLine(QPointF(d * 0.5, d * 0.3), QPointF(d * 0.5, d * 0.5));
        p.drawLine(QPointF(d * 0.5, d * 0.5), QPointF(d * 0.64, d * 0.6));
    } else if (symbol == QLatin1String("character.book.closed")) {
        p.drawRoundedRect(QRectF(d * 0.18, d * 0.08, d * 0.64, d * 0.84), d * 0.08, d * 0.08);
        p.drawLine(QPointF(d * 0.3, d * 0.08), QPointF(d * 0.3, d * 0.92));
        QPainterPath letter;
        letter.moveTo(d * 0.43, d * 0.64);
        letter.lineTo(d * 0.56, d * 0.28);
        letter.lineTo(d * 0.69, d * 0.64);
        // A slightly thinner pen for the letter strokes and the crossbar inside the cover.
        p.setPen(QPen(Qt::black, d * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(letter);
        p.drawLine(QPointF(d * 0.48, d * 0.52), QPointF(d * 0.64, d * 0.52));
    } else if (symbol == QLatin1String("globe")) {
        const QRectF ring(d * 0.1, d * 0.1, d * 0.8, d * 0.8);
        p.drawEllipse(ring);
        p.drawEllipse(QRectF(d * 0.32, d * 0.1, d * 0.36, d * 0.8));
        p.drawLine(QPointF(d * 0.1, d * 0.5), QPointF(d * 0.9, d * 0.5));
        p.drawLine(QPointF(d * 0.18, d * 0.3), QPointF(d * 0.82, d * 0.3));
        p.drawLine(QPointF(d * 0.18, d * 0.7), QPointF(d * 0.82, d * 0.7));
    } else if (symbol == QLatin1String("questionmark.circle")) {
        p.drawEllipse(QRectF(d * 0.08, d * 0.08, d * 0.84, d * 0.84));
        QPainterPath hook;
        hook.moveTo(d * 0.37, d * 0.38);
        hook.cubicTo(d * 0.37, d * 0.22, d * 0.63, d * 0.22, d * 0.63, d * 0.38);
        hook.cubicTo(d * 0.63, d * 0.48, d * 0.5, d * 0.48, d * 0.5, d * 0.6);
        p.drawPath(hook);
        // The dot is filled, so the pen is dropped and a brush set only after the hook has been
        // stroked.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(d * 0.5, d * 0.73), d * 0.05, d * 0.05);
    } else if (symbol == QLatin1String("envelope")) {
        p.drawRoundedRect(QRectF(d * 0.08, d * 0.2, d * 0.84, d * 0.6), d * 0.08, d * 0.08);
        QPainterPath flap;
        flap.moveTo(d * 0.1, d * 0.24);
        flap.lineTo(d * 0.5, d * 0.54);
        flap.lineTo(d * 0.9, d * 0.24);
        p.drawPath(flap);
    } else if (symbol == QLatin1String("person.crop.circle")) {
        p.drawEllipse(QRectF(d * 0.08, d * 0.08, d * 0.84, d * 0.84));
        p.drawEllipse(QPointF(d * 0.5, d * 0.4), d * 0.14, d * 0.14);
        QPainterPath shoulders;
        shoulders.moveTo(d * 0.24, d * 0.8);
        shoulders.cubicTo(d * 0.3, d * 0.6, d * 0.7, d * 0.6, d * 0.76, d * 0.8);
        p.drawPath(shoulders);
    }
    // True for any listed name, whether or not a branch matched.
    return true;
}

} // namespace VTSymbolPageGlyphs
