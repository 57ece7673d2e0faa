/*
 * Builds a label whose text is always shown as plain text: the constructor sets size, wrapping and
 * selection first, and every setText forces Qt::PlainText before passing the text on.
 */
#include "summaries/views/PlainTextLabel.h"

PlainTextLabel::PlainTextLabel(const QString& text, const VTDynamicColor& colour, int pixelSize, bool selectable,
                               QWidget* parent)
    : VTLabel(QString(), colour, parent)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    setWordWrap(true);
    setOpenExternalLinks(false);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setText(text);
}

void PlainTextLabel::setText(const QString& text)
{
    setTextFormat(Qt::PlainText);
    VTLabel::setText(text);
}
