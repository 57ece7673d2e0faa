/*
 * Paints a language tile entirely in paintLabel, ignoring the colour VTButton passes: a filled
 * rounded rect, an inner outline when selected, then the title in titleFont, elided to the padded
 * width. The size hints ask for the full title plus padding, and accept any width down to
 * minimumSide at a fixed 56 px height.
 */
#include "onboarding/LanguageChoiceTile.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"

#include <QPainter>

namespace {
constexpr int languageTileRadius = 8;
constexpr int tilePadding = 12;
} // namespace

LanguageChoiceTile::LanguageChoiceTile(const QString& title, bool selected, QWidget* parent)
    : VTButton(Style::Plain, title, parent)
{
    setRadius(languageTileRadius);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelected(selected);
    // A title wider than the tile is shortened; the whole title is its tooltip.
    VTElision::describe(this, title);
}

QSize LanguageChoiceTile::sizeHint() const
{
    // Measured with the button's font, not titleFont; e.g. a 100 px title asks for 124 px.
    return {fontMetrics().horizontalAdvance(text()) + 2 * tilePadding, minimumHeight};
}

QSize LanguageChoiceTile::minimumSizeHint() const
{
    return {minimumSide, minimumHeight};
}

qreal LanguageChoiceTile::contentOpacity() const
{
    if (!isEnabled())
        return 0.5;
    return VTButton::contentOpacity();
}

QFont LanguageChoiceTile::titleFont() const
{
    QFont f = font();
    f.setWeight(isSelected() ? QFont::DemiBold : QFont::Normal);
    return f;
}

void LanguageChoiceTile::paintLabel(QPainter& painter, const QRectF& frame, const QColor&)
{
    const bool selected = isSelected();
    painter.setPen(Qt::NoPen);
    painter.setBrush((selected ? VTColor::surfaceSelected() : VTColor::surfaceRaised()).resolve(this));
    painter.drawRoundedRect(frame, languageTileRadius, languageTileRadius);
    const QColor ink = VTColor::textPrimary().resolve(this);
    if (selected) {
        // Stroked inside the tile's border.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1));
        // Inset and radius both shrink by half a pixel, so the 1 px line sits on whole pixels just
        // inside the fill's edge.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), languageTileRadius - 0.5, languageTileRadius - 0.5);
    }
    const QFont f = titleFont();
    painter.setFont(f);
    painter.setPen(ink);
    const QRectF textRect = frame.adjusted(tilePadding, 0, -tilePadding, 0);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textRect.width())));
}
