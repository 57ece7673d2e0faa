/*
 * Paints the combo box itself so that its current text is elided to fit the edit field. A tooltip
 * carries the full text only while that text does not fit. refreshToolTip re-measures on every
 * text change and resize, and it clears only a tooltip that it set itself.
 */
#include "foundation/ui/VTComboBox.h"

#include "foundation/ui/VTElision.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

VTComboBox::VTComboBox(QWidget* parent) : QComboBox(parent)
{
    VTElision::markElides(this);
    connect(this, &QComboBox::currentTextChanged, this, &VTComboBox::refreshToolTip);
}

void VTComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The room left for text is the edit field minus 2 px, and also minus the icon plus a 4 px gap
    // when there is an icon. For example, a 120 px field with a 16 px icon leaves 98 px.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - 2;
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    option.currentText = VTElision::fitted(option.currentText, fontMetrics(), room);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void VTComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    refreshToolTip();
}

void VTComboBox::refreshToolTip()
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The text counts as shortened when it is wider than the field less 2 px.
    const bool shortened = fontMetrics().horizontalAdvance(currentText()) > field.width() - 2;
    if (shortened) {
        setToolTip(currentText());
        m_toolTipIsText = true;
    } else if (m_toolTipIsText) {
        setToolTip({});
        m_toolTipIsText = false;
    }
}
