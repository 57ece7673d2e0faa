/*
 * Paints one page row on VTButton's plain style: a rounded fill when selected, then the page
 * symbol and the title, elided to fit. The size hints use the same padding, symbol and gap
 * constants as paintLabel.
 */
#include "mainwindow/sidebar/SidebarRow.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTSymbol.h"

#include <QPainter>

namespace {
constexpr int rowRadius = 6;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 5;
constexpr int minimumLabelHeight = 24;
constexpr int symbolGap = 8;
} // namespace

SidebarRow::SidebarRow(MainSection section, QWidget* parent) : VTButton(Style::Plain, {}, parent), m_section(section)
{
    setRadius(rowRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate();
}

void SidebarRow::retranslate()
{
    setText(L10n::tr(mainSectionTitleKey(m_section)));
    // The title's width feeds sizeHint, so the layout must ask again after the text changes.
    updateGeometry();
}

QSize SidebarRow::labelSizeHint() const
{
    const QFontMetrics metrics(font());
    // E.g. a 60 px title gives 15 + 8 + 60 = 83 px wide; the height is the font's line height but
    // at least 24, before sizeHint adds 20 and 10 of padding.
    return {symbolSide + symbolGap + metrics.horizontalAdvance(text()), qMax(minimumLabelHeight, metrics.height())};
}

QSize SidebarRow::sizeHint() const
{
    return labelSizeHint().grownBy({horizontalPadding, verticalPadding, horizontalPadding, verticalPadding});
}

QSize SidebarRow::minimumSizeHint() const
{
    // Any width down to minimumSide is allowed because the title elides; the height stays fixed.
    return {minimumSide, sizeHint().height()};
}

void SidebarRow::paintLabel(QPainter& painter, const QRectF& frame, const QColor&)
{
    if (isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(VTColor::surfaceSelected().resolve(this));
        painter.drawRoundedRect(frame, rowRadius, rowRadius);
    }
    const QColor ink = VTColor::textPrimary().resolve(this);
    const QRectF content = frame.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QRectF symbol(content.left(), content.center().y() - symbolSide / 2.0, symbolSide, symbolSide);
    VTSymbol::paint(painter, mainSectionSymbol(m_section), symbol, ink);
    painter.setFont(font());
    painter.setPen(ink);
    const QRectF textRect = content.adjusted(symbolSide + symbolGap, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}
