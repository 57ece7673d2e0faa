#pragma once
// The status card's level meter: a bar 3 tall across the card, a track
// capsule behind and a fill capsule max(width x level, 4) wide in front. A new
// level slides there linearly over 0.08 s while the meter is shown.
#include "shell/traypanel/StatusCardLook.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class MenuLevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 3;
    static constexpr int minimumFill = 4;
    static constexpr int slideMs = 80;

    explicit MenuLevelMeter(QWidget* parent = nullptr);

    void setColours(StatusCardColour track, StatusCardColour fill);
    // The level to show, 0 to 1 (clamped); `animated` slides there when shown.
    void setLevel(double level, bool animated = true);
    double level() const { return m_target; }
    // The level drawn now (between the old and the new one while sliding).
    double shownLevel() const { return m_shown; }
    // The fill's width for the level drawn now.
    qreal fillWidth() const;

    QSize sizeHint() const override { return {100, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusCardColour m_track;
    StatusCardColour m_fill;
    double m_target = 0;
    double m_shown = 0;
    QPointer<QVariantAnimation> m_animation;
};
