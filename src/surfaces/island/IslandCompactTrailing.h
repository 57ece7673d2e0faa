#pragma once
// The pill's right half: three 3-point level bars (warning colour while silent
// too long, else historyInk) following the audio level while running (0
// otherwise), each change drawn linearly over 0.08 s. Reads the session object
// (which must outlive it).
#include "surfaces/rules/IslandGeometry.h"

#include <QVariantAnimation>
#include <QWidget>

class CaptionState;

class IslandCompactTrailing final : public QWidget {
    Q_OBJECT
public:
    explicit IslandCompactTrailing(CaptionState& state, QWidget* parent = nullptr);

    // The level the bars move to, and the one drawn now.
    double level() const { return m_target; }
    double displayedLevel() const { return m_shown; }
    std::array<IslandGeometry::Bar, 3> bars() const { return IslandGeometry::bars(m_shown); }
    // Jumps to the level moved to (still pictures).
    void finishAnimation();
    QSize sizeHint() const override { return {15, 14}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    CaptionState& m_state;
    double m_target = 0;
    double m_shown = 0;
    QVariantAnimation m_animation;
};
