/*
 * Keeps the full text in m_full and shows a middle-elided copy that fits the current width. The
 * copy is recomputed whenever the text, the size or the font changes.
 */
#include "mainwindow/common/ElidedLabel.h"

#include "foundation/ui/VTElision.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString& text, const VTDynamicColor& colour, QWidget* parent)
    : VTLabel({}, colour, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignoring the horizontal hint lets layouts shrink the label below its text width; elision
    // then fills whatever width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    VTElision::describe(this, text);
    refit();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_full), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    VTLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    VTLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void ElidedLabel::refit()
{
    // Always elided from m_full, never from the shown text, so widening the label brings back
    // characters lost earlier.
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width()));
}
