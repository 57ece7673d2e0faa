#pragma once
// A damped spring from 0 to 1, described as a response (the period of the
// undamped spring, in seconds) and a damping fraction (1 = critically damped).
// It gives the value at any time, the time until it settles, and an easing
// curve for QVariantAnimation and friends over that time.
#include <QEasingCurve>

class SpringCurve {
public:
    SpringCurve(double response = 0.4, double dampingFraction = 0.85);

    double response() const { return m_response; }
    double dampingFraction() const { return m_damping; }
    // Seconds until the value stays within 0.1 % of 1.
    double duration() const { return m_duration; }
    // Seconds from which the value stays within `tolerance` of 1: duration()
    // for 0.1 %, sooner for more.
    double restTime(double tolerance) const;
    int durationMs() const { return int(m_duration * 1000.0 + 0.5); }

    // The value after `seconds` (0 at 0; overshoots 1 when under-damped).
    double valueAt(double seconds) const;
    // The value at a fraction of duration(); 1 from 1 on.
    double eased(double progress) const;
    // The same as a Qt easing curve (a spline through samples of eased()).
    QEasingCurve easing() const;

    friend bool operator==(const SpringCurve& a, const SpringCurve& b)
    {
        return a.m_response == b.m_response && a.m_damping == b.m_damping;
    }

private:
    double m_response;
    double m_damping;
    double m_duration;
};
