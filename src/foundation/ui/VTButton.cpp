/*
 * Paints a custom button in one of its styles, each switch over the style giving the corner
 * radius, padding, colours and opacity. Colours are resolved against the widget at paint time, so
 * an appearance change needs only the repaint VTAppearance sends. The size comes from the label
 * (text plus icon) grown by the padding, never below minimumSide on either side. The file also
 * holds vtPrimaryButton, and vtNeutralControls, which sets a screen's highlight and link colours
 * to the secondary text colour and keeps them in step.
 */
#include "foundation/ui/VTButton.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QPainter>
#include <QtMath>
#include <QPainterPath>

namespace {
// With the negative amount used here, each of red, green and blue drops by that amount on the 0 to
// 1 scale, clamped at 0: -0.03 takes #FFFFFF to about #F7F7F7. Alpha is kept.
QColor darkened(QColor colour, qreal amount)
{
    // Brightness shift: every component moves by the same amount.
    const auto shift = [amount](float c) { return float(qBound(0.0, c + amount, 1.0)); };
    colour.setRgbF(shift(colour.redF()), shift(colour.greenF()), shift(colour.blueF()), colour.alphaF());
    return colour;
}
} // namespace

VTButton::VTButton(Style style, const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_plainColour(&VTColor::textPrimary())
{
    vtEnsureAccessibility();
    setText(text);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    // Keyboard focus only: clicking does not take focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The focus ring's radius depends on style and radius, so it is attached again whenever either
    // changes.
    VTFocusRing::attach(this, focusRingRadius());
}

void VTButton::setButtonStyle(Style style)
{
    m_style = style;
    VTFocusRing::attach(this, focusRingRadius());
    updateGeometry();
    update();
}

void VTButton::setActive(bool active)
{
    m_active = active;
    update();
}

void VTButton::setRadius(qreal radius)
{
    m_radius = radius;
    VTFocusRing::attach(this, focusRingRadius());
    update();
}

void VTButton::setLabelColour(const VTDynamicColor& colour)
{
    m_plainColour = &colour;
    update();
}

void VTButton::setSelected(bool selected)
{
    // Returning on an unchanged value avoids a needless repaint and accessibility event.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    // Only the selected flag is set, telling assistive tools which state to re-read.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

qreal VTButton::focusRingRadius() const
{
    // Filled uses 8, Plain follows the custom radius, Quiet and Link use 6.
    switch (m_style) {
    case Style::Filled:
        return 8;
    case Style::Plain:
        return m_radius;
    case Style::Quiet:
    case Style::Link:
        break;
    }
    return 6;
}

// A zero radius means a plain rectangle, which hitButton relies on.
qreal VTButton::shapeRadius() const
{
    switch (m_style) {
    case Style::Filled:
        return 8;
    case Style::Quiet:
        return 6;
    case Style::Plain:
    case Style::Link:
        break;
    }
    return 0;
}

QMargins VTButton::padding() const
{
    switch (m_style) {
    case Style::Filled:
        return {16, 8, 16, 8};
    case Style::Quiet:
        return {10, 6, 10, 6};
    case Style::Plain:
    case Style::Link:
        break;
    }
    return {};
}

QColor VTButton::labelColour() const
{
    QColor colour;
    switch (m_style) {
    case Style::Filled:
        // An active Filled button swaps to textPrimary on surfaceRaised instead of brandOn on
        // brand, matching backgroundColour.
        colour = (m_active ? VTColor::textPrimary() : VTColor::brandOn()).resolve(this);
        break;
    case Style::Quiet:
        colour = VTColor::textPrimary().resolve(this);
        break;
    case Style::Plain:
        colour = m_plainColour->resolve(this);
        break;
    case Style::Link:
        colour = VTColor::textSecondary().resolve(this);
        break;
    }
    // A pressed Quiet button darkens both label and background by the same step.
    if (m_style == Style::Quiet && isDown())
        colour = darkened(colour, -0.03);
    return colour;
}

QColor VTButton::backgroundColour() const
{
    switch (m_style) {
    case Style::Filled:
        return (m_active ? VTColor::surfaceRaised() : VTColor::brand()).resolve(this);
    case Style::Quiet: {
        const QColor colour = VTColor::surfaceRaised().resolve(this);
        return isDown() ? darkened(colour, -0.03) : colour;
    }
    case Style::Plain:
    case Style::Link:
        break;
    }
    return Qt::transparent;
}

qreal VTButton::contentOpacity() const
{
    // Filled and Link fade when disabled; Plain fades only while pressed; Quiet never fades.
    switch (m_style) {
    case Style::Filled:
    case Style::Link:
        if (!isEnabled())
            return 0.65;
        return isDown() ? 0.85 : 1.0;
    case Style::Plain:
        return isDown() ? 0.85 : 1.0;
    case Style::Quiet:
        break;
    }
    return 1.0;
}

QSize VTButton::labelSizeHint() const
{
    // Whole pixels up: a text drawn in a rect rounded down would not fit.
    const QFontMetricsF metrics(font());
    QSize size(0, 0);
    if (!text().isEmpty())
        size = QSize(qCeil(metrics.horizontalAdvance(text())), QFontMetrics(font()).height());
    if (!icon().isNull()) {
        const QSize iconSz = iconSize();
        // A 4 px gap separates icon and text, only when both are present.
        size.setWidth(size.width() + iconSz.width() + (text().isEmpty() ? 0 : 4));
        size.setHeight(qMax(size.height(), iconSz.height()));
    }
    return size;
}

QSize VTButton::sizeHint() const
{
    const QSize label = labelSizeHint().grownBy(padding());
    return label.expandedTo(QSize(minimumSide, minimumSide));
}

QSize VTButton::minimumSizeHint() const
{
    // Equal to sizeHint, so layouts never squeeze the button below its label.
    return sizeHint();
}

void VTButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers both background and label.
    painter.setOpacity(contentOpacity());
    const QRectF frame = rect();
    const QColor background = backgroundColour();
    // Transparent styles draw no background.
    if (background.alpha() > 0) {
        const qreal r = shapeRadius();
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(frame, r, r);
    }
    paintLabel(painter, frame, labelColour());
}

void VTButton::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    const QSize label = labelSizeHint();
    // The label block is centred in the frame; the icon sits at its left and the text fills the
    // rest.
    QRectF area(QPointF(0, 0), QSizeF(label));
    area.moveCenter(frame.center());
    if (!icon().isNull()) {
        const QSize iconSz = iconSize();
        const QRectF iconRect(area.left(), area.center().y() - iconSz.height() / 2.0, iconSz.width(), iconSz.height());
        icon().paint(&painter, iconRect.toAlignedRect(), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The text starts 4 px right of the icon, the same gap labelSizeHint counts.
        area.setLeft(iconRect.right() + 4);
    }
    if (text().isEmpty())
        return;
    QFont f = font();
    // Underline only for an enabled Link button under the mouse.
    f.setUnderline(m_style == Style::Link && m_hovering && isEnabled());
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

bool VTButton::hitButton(const QPoint& pos) const
{
    const qreal r = shapeRadius();
    // Styles with no radius accept the whole rectangle; rounded ones reject clicks in the corners
    // outside the shape.
    if (r <= 0)
        return rect().contains(pos);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), r, r);
    return shape.contains(QPointF(pos));
}

void VTButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VTButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool VTButton::event(QEvent* event)
{
    // Enabling or disabling changes opacity and icon mode, so the button repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
    return QAbstractButton::event(event);
}

void vtPrimaryButton(VTButton* button, bool active)
{
    button->setButtonStyle(VTButton::Style::Filled);
    button->setActive(active);
}

namespace {
// Parented to the screen, so it is destroyed with it.
class NeutralControls : public QObject {
public:
    explicit NeutralControls(QWidget* screen) : QObject(screen), m_screen(screen)
    {
        screen->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Reapplies on appearance change, reparenting and show, since the resolved neutral colour
        // can differ after each.
        if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::ParentChange ||
            event->type() == QEvent::Show)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QColor neutral = VTColor::textSecondary().resolve(m_screen);
        QPalette pal = m_screen->palette();
        // Only the Active and Inactive groups change; Disabled keeps its colours.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Highlight, neutral);
            pal.setColor(group, QPalette::Link, neutral);
        }
        // Sets the palette only when it differs, so reapplying the same colours does nothing.
        if (pal != m_screen->palette())
            m_screen->setPalette(pal);
    }

    QWidget* m_screen;
};
} // namespace

void vtNeutralControls(QWidget* screen)
{
    // Ignores null, and the property keeps a screen from getting a second helper.
    if (!screen || screen->property("vtNeutralControls").toBool())
        return;
    screen->setProperty("vtNeutralControls", true);
    new NeutralControls(screen);
}
