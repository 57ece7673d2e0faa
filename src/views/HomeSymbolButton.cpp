/*
 * A VTButton whose label is a HomeSymbols symbol followed by optional text, the pair centred in
 * the frame. labelSizeHint and paintLabel use the same measurements: the symbol side, the 6 px gap
 * and the text's advance. The size hint therefore matches what is painted.
 */
#include "views/HomeSymbolButton.h"

#include "views/HomeSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal iconTextGap = 6;
}

HomeSymbolButton::HomeSymbolButton(Style style, const QString& symbol, const QString& text, QWidget* parent)
    : VTButton(style, text, parent)
    , m_symbol(symbol)
{
}

void HomeSymbolButton::setSymbol(const QString& symbol)
{
    // An unchanged symbol skips the repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void HomeSymbolButton::setExtraHeight(int pixels)
{
    m_extraHeight = pixels;
    // updateGeometry rather than update, because the extra height changes the size hint.
    updateGeometry();
}

qreal HomeSymbolButton::symbolSide() const
{
    // 80% of the font's line height, rounded to whole pixels: a font 16 high gives 13.
    return qRound(QFontMetricsF(font()).height() * 0.8);
}

QSize HomeSymbolButton::labelSizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal side = symbolSide();
    qreal width = side;
    if (!text().isEmpty())
        width += iconTextGap + metrics.horizontalAdvance(text());
    // The taller of symbol and text, plus the extra height above and below. Side 13, font height
    // 16 and extra 4 give 24.
    return QSize(qCeil(width), qCeil(qMax(side, metrics.height())) + 2 * m_extraHeight);
}

void HomeSymbolButton::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const QFontMetricsF metrics(font());
    const qreal side = symbolSide();
    const qreal textWidth = text().isEmpty() ? 0 : iconTextGap + metrics.horizontalAdvance(text());
    // The left edge of the symbol and text together, centred on the frame.
    const qreal left = frame.center().x() - (side + textWidth) / 2;
    HomeSymbols::paint(painter, m_symbol, QRectF(left, frame.center().y() - side / 2, side, side), colour);
    if (text().isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(colour);
    // The text box starts after the gap and is exactly the text's advance wide. It spans the
    // frame's height so AlignVCenter centres the text vertically.
    painter.drawText(QRectF(left + side + iconTextGap, frame.top(), textWidth - iconTextGap, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.restore();
}
