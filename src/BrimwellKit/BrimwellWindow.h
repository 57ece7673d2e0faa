#pragma once
// A presenter's panel as the presenter drives it. BrimwellPanel is the real
// window; tests give the presenter a factory of stand-ins so the state machine
// runs without windows.
#include "BrimwellKit/BrimwellStyle.h"
#include "BrimwellKit/ScreenInfo.h"

#include <QEasingCurve>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Brimwell;
class QWidget;

class BrimwellWindow {
public:
    virtual ~BrimwellWindow() = default;

    // Name of the screen the window system has the window on.
    virtual QString screenName() const = 0;
    // Puts the window in front without activating it, at its current opacity.
    virtual void orderFront() = 0;
    virtual void setOpacity(double opacity) = 0;
    // Animates the opacity; returns at once (the caller waits on its own clock).
    virtual void animateOpacity(double to, std::chrono::milliseconds duration, const QEasingCurve& curve) = 0;
    // Closes the window at once, without a fade. The presenter then drops it.
    virtual void close() = 0;
    // The real window, for a client's configuration hook; null for a stand-in.
    virtual QWidget* widget() { return nullptr; }

    // The timing curves of the fades: ease-out in, ease-in out.
    static QEasingCurve easeOut()
    {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }
    static QEasingCurve easeIn()
    {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return c;
    }
};

// Builds the panel of a presenter for a screen, with the style resolved for it.
using BrimwellWindowFactory =
    std::function<std::unique_ptr<BrimwellWindow>(Brimwell& presenter, const ScreenInfo& screen, const BrimwellStyle& resolved)>;
