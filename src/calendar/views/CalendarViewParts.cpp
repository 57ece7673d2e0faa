/*
 * Shared building blocks for the calendar views: label makes a plain, non-interactive label whose
 * font is scaled or bolded by Font style, symbolLabel pairs a symbol with a one-line label, and
 * clear empties a layout in place.
 */
#include "calendar/views/CalendarViewParts.h"

#include "calendar/views/CalendarSymbol.h"
#include "foundation/ui/VTLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>

namespace CalendarViewParts {

VTLabel* label(const QString& text, const VTDynamicColor& colour, Font font, QWidget* parent)
{
    auto* label = new VTLabel(text, colour, parent);
    // Plain text with no interaction, so a title is shown as typed, never as rich text or a link.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setOpenExternalLinks(false);
    QFont f = label->font();
    switch (font) {
    case Font::body:
        break;
    case Font::headline:
        f.setBold(true);
        break;
    case Font::caption:
        // Styles scale the inherited point size: at 10 pt, caption gives 8.5, caption2 7.8 and
        // title2 13.5.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        break;
    case Font::caption2:
        f.setPointSizeF(f.pointSizeF() * 0.78);
        break;
    case Font::title2:
        f.setPointSizeF(f.pointSizeF() * 1.35);
        f.setBold(true);
        break;
    }
    label->setFont(f);
    if (font == Font::headline) {
        label->setWordWrap(true);
        // For a line spacing of 16 the cap is 34; callers can lift it, as the picker rows do.
        label->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2 + 2); // at most two lines
    } else {
        // Title labels stay on one line; body and caption labels wrap.
        label->setWordWrap(font != Font::title2);
    }
    return label;
}

QWidget* symbolLabel(const QString& symbol, const QString& text, const VTDynamicColor& colour, Font font,
                     QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    VTLabel* textLabel = label(text, colour, font);
    textLabel->setWordWrap(false);
    // The symbol's side equals the label font's height, so it matches one line of text.
    row->addWidget(new CalendarSymbolView(symbol, colour, QFontMetrics(textLabel->font()).height()));
    row->addWidget(textLabel);
    row->addStretch();
    return box;
}

void clear(QLayout* layout)
{
    // takeAt(0) removes items until none is left, so the loop ends with the layout empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: the widget may be the button whose click led here.
        if (QWidget* widget = item->widget()) {
            // Hiding and unparenting take the widget off screen at once, while deleteLater frees
            // it only after control returns to the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // Nested layouts are emptied recursively; deleting the item then deletes the inner layout
        // itself, since a layout is its own layout item.
        if (QLayout* inner = item->layout())
            clear(inner);
        delete item;
    }
}

} // namespace CalendarViewParts
