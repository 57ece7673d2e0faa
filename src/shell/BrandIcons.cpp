#include "shell/BrandIcons.h"

#include "shell/TrayIconTint.h"
#include "shell/VectorIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

constexpr qreal designSize = 1024;
constexpr qreal iconGrid = 18;
constexpr qreal barAngle = 8; // degrees, anticlockwise
const QColor tileColor = QColor::fromRgb(0xFF, 0x3B, 0x1F);

// A w × h rectangle centred on the origin, rotated by the bar angle, then moved
// so that its centre lies at `centre`.
QPainterPath slantedBar(qreal width, qreal height, QPointF centre)
{
    QPainterPath bar;
    bar.addRect(QRectF(-width / 2, -height / 2, width, height));
    return QTransform().translate(centre.x(), centre.y()).rotate(barAngle).map(bar);
}

// The two slanted bars of the glyph in design units, the upper one first.
QPainterPath bars()
{
    QPainterPath path = slantedBar(512, 104, {512, 632});
    path.addPath(slantedBar(608, 104, {512, 424}));
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath stem()
{
    QPainterPath path;
    path.addRect(QRectF(456, 184, 112, 656));
    return path;
}

// The whole glyph as one path: overlaps stay filled under the non-zero rule.
QPainterPath glyph()
{
    QPainterPath path = stem();
    path.addPath(bars());
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Maps a grid of `gridSize` units with the origin at the lower left onto `rect`.
QTransform flippedGrid(const QRectF& rect, qreal gridWidth, qreal gridHeight)
{
    return QTransform()
        .translate(rect.left(), rect.top() + rect.height())
        .scale(rect.width() / gridWidth, -rect.height() / gridHeight);
}

// Design units of the glyph onto the 18-unit icon grid: 832 units fill the icon.
QTransform glyphOnIconGrid()
{
    return QTransform().translate(iconGrid / 2, iconGrid / 2).scale(iconGrid / 832, iconGrid / 832).translate(-512, -512);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void fill(QPainter& painter, QPainterPath path, const QColor& color)
{
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, color);
}

} // namespace

void BrandIcons::drawAppIcon(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(flippedGrid(rect, designSize, designSize), true);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, designSize, designSize), 232, 232);
    fill(painter, tile, tileColor);
    fill(painter, glyph(), Qt::white);
    painter.restore();
}

void BrandIcons::drawMenuIcon(QPainter& painter, CaptionMenuStatus status, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(flippedGrid(rect, iconGrid, iconGrid), true);
    const QTransform place = glyphOnIconGrid();
    switch (status) {
    case CaptionMenuStatus::idle:
        fill(painter, place.map(glyph()), withAlpha(color, color.alphaF() * 0.45));
        break;
    case CaptionMenuStatus::starting:
        fill(painter, place.map(bars()), withAlpha(color, color.alphaF() * 0.35));
        fill(painter, place.map(stem()), color);
        break;
    case CaptionMenuStatus::running:
        fill(painter, place.map(glyph()), color);
        break;
    case CaptionMenuStatus::paused: {
        QPainterPath pause;
        pause.addRect(QRectF(4.5, 2, 3, 14));
        pause.addRect(QRectF(10.5, 2, 3, 14));
        fill(painter, pause, color);
        break;
    }
    case CaptionMenuStatus::translationPaused: {
        fill(painter, place.map(glyph()), color);
        QPainterPath dot;
        dot.addEllipse(QRectF(13.25, 13.25, 4.5, 4.5));
        fill(painter, dot, color);
        break;
    }
    }
    painter.restore();
}

QIcon BrandIcons::appImage()
{
    static const QIcon icon(new VectorIconEngine([](QPainter& painter, const QRectF& bounds) {
        drawAppIcon(painter, bounds);
    }));
    return icon;
}

const QHash<CaptionMenuStatus, QIcon>& BrandIcons::templates()
{
    static const QHash<CaptionMenuStatus, QIcon> icons = [] {
        QHash<CaptionMenuStatus, QIcon> made;
        for (const CaptionMenuStatus status : CaptionMenuStatuses::all) {
            made.insert(status, QIcon(new VectorIconEngine([status](QPainter& painter, const QRectF& bounds) {
                            drawMenuIcon(painter, status, bounds, TrayIconTint::shared().color());
                        })));
        }
        return made;
    }();
    return icons;
}
