/*
 * A plain-text label whose text colour comes from a palette token. The token is resolved into the
 * label's QPalette again whenever its appearance may have changed: on the appearance change event,
 * reparenting, polish and show. naturalWidth() gives the width of the widest line without
 * wrapping.
 */
#include "foundation/ui/VTLabel.h"

#include "foundation/ui/VTColor.h"

#include <QFontMetrics>

VTLabel::VTLabel(const QString& text, QWidget* parent) : VTLabel(text, VTColor::textPrimary(), parent) {}

VTLabel::VTLabel(const QString& text, const VTDynamicColor& colour, QWidget* parent)
    : QLabel(text, parent), m_colour(&colour)
{
    // Plain text, so any markup in the text is shown literally.
    setTextFormat(Qt::PlainText);
    // Inside a button the inherited role would be ButtonText.
    setForegroundRole(QPalette::WindowText);
    refreshPalette();
}

void VTLabel::setColour(const VTDynamicColor& colour)
{
    m_colour = &colour;
    refreshPalette();
}

int VTLabel::naturalWidth() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    // Measures each "\n"-separated line and keeps the widest; "ab\nabcd" takes the width of
    // "abcd".
    for (const QString& line : text().split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    // Adds the contents margins and the QLabel margin on both sides.
    return width + margins.left() + margins.right() + 2 * margin();
}

bool VTLabel::event(QEvent* event)
{
    // The effective appearance can also change when an ancestor is moved
    // elsewhere; such a move hides and shows the label again.
    if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Polish || event->type() == QEvent::Show)
        refreshPalette();
    return QLabel::event(event);
}

void VTLabel::refreshPalette()
{
    const QColor colour = m_colour->resolve(this);
    QColor dimmed = colour;
    // Disabled text is drawn at 65% of the token's own alpha: an opaque token gives 0.65, and
    // surfaceSelected's dark 0.10 gives 0.065.
    dimmed.setAlphaF(colour.alphaF() * 0.65f);
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    pal.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent); // no etched shadow
    // The palette is set only on a real change; setPalette sends change events, and this refresh
    // runs often.
    if (pal != palette())
        setPalette(pal);
}
