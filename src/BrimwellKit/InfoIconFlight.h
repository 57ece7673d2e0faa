#pragma once
// The info icon on its way between its two places (the compact leading slot and
// the left of the expanded row) while a presentation converts in place: both
// copies are concealed and one picture of the icon moves and scales from the
// old place to the new one with the conversion's spring.
#include "BrimwellKit/SpringCurve.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

class Brimwell;
class InfoLabelView;

class InfoIconFlight final : public QWidget {
    Q_OBJECT
public:
    // Starts a flight in the panel that holds `from`; does nothing when `from`
    // is not on a panel.
    static void start(const Brimwell& presenter, InfoLabelView* from, InfoLabelView* to);

    QRectF fromRect() const { return m_from; }
    QRectF toRect() const { return m_to; }
    // Lands at once (renders, tests).
    void land();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    InfoIconFlight(QWidget* content, InfoLabelView* from, InfoLabelView* to, const SpringCurve& spring);
    void takeOff(QRectF to);

    QPointer<InfoLabelView> m_fromView;
    QPointer<InfoLabelView> m_toView;
    QPixmap m_picture;
    QRectF m_from;
    QRectF m_to;
    QRectF m_now;
    SpringCurve m_spring;
    QVariantAnimation m_animation;
};
