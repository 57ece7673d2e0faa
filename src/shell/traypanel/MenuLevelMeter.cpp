/*
 * Draws a thin level bar as a full-width track capsule with a fill capsule over it. A new level
 * reaches the fill either at once or through a linear animation. setLevel keeps two values apart:
 * the target level, and the level drawn now. The animation steps the drawn level, and paintEvent
 * reads it through fillWidth.
 */
#include "shell/traypanel/MenuLevelMeter.h"

#include <QAccessible>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

MenuLevelMeter::MenuLevelMeter(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuLevelMeter::setColours(StatusCardColour track, StatusCardColour fill)
{
    m_track = track;
    m_fill = fill;
    update();
}

void MenuLevelMeter::setLevel(double level, bool animated)
{
    // NaN or an infinite value counts as 0, and every other value is clamped, so 1.7 becomes 1 and
    // -0.2 becomes 0.
    level = std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
    // Repeating the target changes nothing when no slide runs; while one runs, the same value
    // still restarts the slide from the level drawn now.
    if (level == m_target && !m_animation)
        return;
    m_target = level;
    if (m_animation)
        m_animation->stop();
    // A meter nobody sees (the tray menu is closed most of the time) takes the
    // level at once: sliding would run frames for nothing four times a second.
    if (!animated || !isVisible()) {
        m_shown = level;
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_shown);
    animation->setEndValue(level);
    animation->setDuration(slideMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
    m_animation = animation;
    // DeleteWhenStopped frees the animation when it ends or is stopped, and the QPointer then
    // reads null, which is how setLevel tells that no slide is running.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

qreal MenuLevelMeter::fillWidth() const
{
    // The fill is at least 4 pixels wide, so level 0 still shows a dot, and never wider than the
    // bar: on a 100-wide meter, 0.02 gives 4 and 0.5 gives 50.
    return std::min<qreal>(width(), std::max<qreal>(width() * m_shown, minimumFill));
}

void MenuLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A radius of half the bar height gives both capsules fully rounded ends.
    const qreal r = barHeight / 2.0;
    painter.setBrush(m_track.resolve(this));
    painter.drawRoundedRect(QRectF(rect()), r, r);
    painter.setBrush(m_fill.resolve(this));
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), barHeight), r, r);
}
