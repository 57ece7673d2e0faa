/*
 * Draws a VTButton's label as a VTSymbol in a square of the given size, centred in the label frame
 * and tinted with the colour the base button supplies.
 */
#include "surfaces/feed/CaptionSymbolButton.h"

#include "foundation/ui/VTSymbol.h"

#include <QtMath>

CaptionSymbolButton::CaptionSymbolButton(const QString& symbol, double symbolSize, QWidget* parent)
    : VTButton(VTButton::Style::Plain, {}, parent), m_symbol(symbol), m_size(symbolSize)
{
}

void CaptionSymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void CaptionSymbolButton::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const QRectF box(frame.center().x() - m_size / 2, frame.center().y() - m_size / 2, m_size, m_size);
    VTSymbol::paint(painter, m_symbol, box, colour);
}

QSize CaptionSymbolButton::labelSizeHint() const
{
    // Rounded up so the hint holds the whole symbol: a size of 13.5 asks for 14 by 14.
    return {qCeil(m_size), qCeil(m_size)};
}
