/*
 * Paints the status card's light as a filled circle in one colour and runs its glow. glow()
 * animates a strength from 1 to 0 over 700 ms with a cubic ease-out. The parent card reads that
 * strength through glowStrength and paints the halo from it.
 */
#include "shell/traypanel/MenuStatusLight.h"

#include "foundation/ui/VTColor.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace {
constexpr int glowMs = 700;
}

MenuStatusLight::MenuStatusLight(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void MenuStatusLight::setColour(StatusCardColour colour)
{
    m_colour = colour;
    update();
}

void MenuStatusLight::glow()
{
    // A new glow restarts from full strength instead of running alongside one that is already
    // fading.
    if (m_animation)
        m_animation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(glowMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_glow = value.toReal();
        // The halo reaches outside the light: the card repaints that area.
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-glowRadius, -glowRadius, glowRadius, glowRadius));
        update();
    });
    m_animation = animation;
    // Full strength is set at once, ahead of the animation's first value.
    m_glow = 1.0;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MenuStatusLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolve(this));
    // The circle fills the whole fixed 8 × 8 widget.
    painter.drawEllipse(QRectF(rect()));
}
