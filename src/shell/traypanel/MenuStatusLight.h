#pragma once
// The status card's light: a filled 8 x 8 circle. glow() lets a brand-coloured
// halo of radius 8 flare up around it and fade.
#include "shell/traypanel/StatusCardLook.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class MenuStatusLight : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 8;
    static constexpr int glowRadius = 8;

    explicit MenuStatusLight(QWidget* parent = nullptr);

    void setColour(StatusCardColour colour);
    void glow();
    // The halo's strength, 0 (none) to 1.
    qreal glowStrength() const { return m_glow; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusCardColour m_colour;
    qreal m_glow = 0;
    QPointer<QVariantAnimation> m_animation;
};
