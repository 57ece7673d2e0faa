/*
 * Draws three rounded level bars that track the session's audio level, easing the drawn level
 * toward each new target. follow() is the one path from the session's signals to the target: it
 * restarts m_animation from the value drawn now, and each animation step writes m_shown and
 * repaints. finishAnimation() cuts straight to the target, and paintEvent asks IslandGeometry for
 * the bars at the drawn level and centres them.
 */
#include "surfaces/island/IslandCompactTrailing.h"

#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"

#include <QPainter>
#include <QPainterPath>

IslandCompactTrailing::IslandCompactTrailing(CaptionState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setDuration(80);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
    for (auto signal : {&CaptionState::audioLevelChanged, &CaptionState::runningChanged})
        connect(&state, signal, this, &IslandCompactTrailing::follow);
    connect(&state, &CaptionState::silentTooLongChanged, this, qOverload<>(&QWidget::update));
    // Starts without animating, so the first paint already shows the current level.
    m_target = m_shown = state.running() ? state.audioLevel() : 0;
}

void IslandCompactTrailing::follow()
{
    const double level = m_state.running() ? m_state.audioLevel() : 0;
    // Exact comparison: an unchanged level, including staying 0 while stopped, restarts nothing.
    if (level == m_target)
        return;
    m_target = level;
    m_animation.stop();
    if (!isVisible()) {
        // Nothing to draw: the bars show the level at once when they come on screen.
        m_shown = level;
        return;
    }
    // Starting from m_shown rather than the old target keeps an interrupted move continuous.
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(level);
    m_animation.start();
}

void IslandCompactTrailing::finishAnimation()
{
    m_animation.stop();
    m_shown = m_target;
    update();
}

void IslandCompactTrailing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = (m_state.silentTooLong() ? VTColor::warning() : VTColor::historyInk()).resolve(this);
    const auto levelBars = bars();
    constexpr double barWidth = 3;
    constexpr double spacing = 3;
    // Centres the 15-point group (three bars of 3 plus two gaps of 3): in the 15-wide size hint, x
    // starts at 0.
    double x = (width() - (3 * barWidth + 2 * spacing)) / 2;
    const double mid = height() / 2.0;
    for (const IslandGeometry::Bar& bar : levelBars) {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, mid - bar.height / 2, barWidth, bar.height), barWidth / 2, barWidth / 2);
        painter.setOpacity(bar.opacity);
        painter.fillPath(path, ink);
        x += barWidth + spacing;
    }
}
