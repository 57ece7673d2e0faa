/*
 * Draws a quiet button as a bordered tile with a 15 px symbol and its title centred together as
 * one group. The base class paints the button first. paintEvent then strokes a faint border on
 * top, faded when the tile is disabled or pressed, and paintLabel places the symbol and the text.
 */
#include "views/SignInTile.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTSymbol.h"

#include <QPainter>

namespace {
constexpr int signInTileRadius = 6;
constexpr int symbolSide = 15;
constexpr int symbolTextGap = 6;
} // namespace

SignInTile::SignInTile(const QString& title, const QString& symbol, QWidget* parent)
    : VTButton(Style::Quiet, title, parent), m_symbol(symbol)
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SignInTile::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The preferred width fits the symbol, gap, text and 32 px of padding, so a 100 px title gives
    // 153.
    return {symbolSide + symbolTextGap + metrics.horizontalAdvance(text()) + 32, minimumHeight};
}

QSize SignInTile::minimumSizeHint() const
{
    return {minimumSide, minimumHeight};
}

qreal SignInTile::contentOpacity() const
{
    // This is the opacity the border is painted at: 0.5 when disabled and 0.85 while pressed.
    if (!isEnabled())
        return 0.5;
    return isDown() ? 0.85 : 1.0;
}

void SignInTile::paintEvent(QPaintEvent* event)
{
    VTButton::paintEvent(event);
    // The border of a bordered button.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    QColor border = VTColor::textTertiary().resolve(this);
    // The border is the tertiary text colour at 40% of that colour's own alpha.
    border.setAlphaF(border.alphaF() * 0.4f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A half-pixel inset puts the 1 px line on whole pixels, so it is not cut at the widget's
    // edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), signInTileRadius, signInTileRadius);
}

void SignInTile::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const QFontMetrics metrics(font());
    // This is the group's width. Starting the group at centre minus half of it centres symbol and
    // text together: a 60 px text gives 81, so the group starts 40.5 px left of centre.
    const qreal width = symbolSide + symbolTextGap + metrics.horizontalAdvance(text());
    const qreal left = frame.center().x() - width / 2;
    VTSymbol::paint(painter, m_symbol, QRectF(left, frame.center().y() - symbolSide / 2.0, symbolSide, symbolSide),
                    colour);
    painter.setFont(font());
    painter.setPen(colour);
    // The text starts right after the symbol and gap and is centred vertically in the frame.
    painter.drawText(QRectF(left + symbolSide + symbolTextGap, frame.top(), width, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
