/*
 * Paints the label of a full-width tray panel button. The label is an optional 14-pixel symbol, a
 * 6-pixel gap and the text, either centred in the frame or pinned to its left edge. labelSizeHint
 * and paintLabel use the same sizes, so the size the base button asks for matches what is drawn. A
 * new symbol changes that size and so asks for new geometry.
 */
#include "shell/traypanel/MenuRowButton.h"

#include "foundation/ui/VTElision.h"
#include "foundation/ui/VTSymbol.h"

#include <QPainter>

namespace {
constexpr int symbolSide = 14;
constexpr int symbolGap = 6;
} // namespace

MenuRowButton::MenuRowButton(Style style, const QString& text, QWidget* parent) : VTButton(style, text, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A row's text (a meeting language's name) may be longer than the panel
    // is wide: it is shortened, and whoever sets it gives the whole as
    // tooltip and name (VTElision::describe).
    VTElision::markElides(this);
}

void MenuRowButton::setSymbol(const QString& symbol)
{
    // An unchanged symbol returns early and so avoids a relayout.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

void MenuRowButton::setLeading(bool leading)
{
    m_leading = leading;
    update();
}

QSize MenuRowButton::labelSizeHint() const
{
    const QFontMetrics metrics(font());
    QSize size(metrics.horizontalAdvance(text()), metrics.height());
    if (!m_symbol.isEmpty())
        size = QSize(size.width() + symbolSide + symbolGap, qMax(size.height(), symbolSide));
    return size;
}

void MenuRowButton::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const QSize label = labelSizeHint();
    // The label area is capped at the frame's width and then centred; for a leading row it is
    // moved to the frame's left edge instead.
    QRectF area(QPointF(0, 0), QSizeF(qMin<qreal>(label.width(), frame.width()), label.height()));
    area.moveCenter(frame.center());
    if (m_leading)
        area.moveLeft(frame.left());
    if (!m_symbol.isEmpty()) {
        VTSymbol::paint(painter, m_symbol, QRectF(area.left(), area.center().y() - symbolSide / 2.0, symbolSide, symbolSide),
                        colour);
        area.setLeft(area.left() + symbolSide + symbolGap);
    }
    painter.setFont(font());
    painter.setPen(colour);
    // The text is elided to the room from its start to the frame's right edge, not to the label's
    // own width. A leading row can therefore use all the width left after the symbol.
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, qRound(frame.right() - area.left()));
    painter.drawText(QRectF(area.left(), area.top(), frame.right() - area.left(), area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
