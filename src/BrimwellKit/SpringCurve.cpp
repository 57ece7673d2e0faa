#include "BrimwellKit/SpringCurve.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSettleTolerance = 0.001;
constexpr double kLongestSettle = 10.0;
}

SpringCurve::SpringCurve(double response, double dampingFraction)
    : m_response(std::max(response, 0.001))
    , m_damping(std::max(dampingFraction, 0.0))
    , m_duration(kLongestSettle)
{
    m_duration = restTime(kSettleTolerance);
}

double SpringCurve::restTime(double tolerance) const
{
    // The last moment the value is off by more than the tolerance, found by
    // stepping: the envelope alone overstates it for a critically damped
    // spring. A looser tolerance is met before the 0.1 % one.
    const double step = 0.001;
    const double horizon = tolerance >= kSettleTolerance ? m_duration : kLongestSettle;
    double last = 0;
    for (double t = 0; t <= horizon; t += step) {
        if (std::abs(1.0 - valueAt(t)) > tolerance)
            last = t;
    }
    return std::max(step, last + step);
}

double SpringCurve::valueAt(double t) const
{
    if (t <= 0)
        return 0;
    const double w0 = 2.0 * M_PI / m_response;
    const double z = m_damping;
    if (z < 1.0) {
        const double wd = w0 * std::sqrt(1.0 - z * z);
        return 1.0 - std::exp(-z * w0 * t) * (std::cos(wd * t) + (z * w0 / wd) * std::sin(wd * t));
    }
    if (z == 1.0)
        return 1.0 - std::exp(-w0 * t) * (1.0 + w0 * t);
    const double s = w0 * std::sqrt(z * z - 1.0);
    const double r1 = -z * w0 + s;
    const double r2 = -z * w0 - s;
    // x(0) = 0 and x'(0) = 0: c1 + c2 = 1 and c1 r1 + c2 r2 = 0.
    const double c1 = -r2 / (r1 - r2);
    const double c2 = r1 / (r1 - r2);
    return 1.0 - (c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t));
}

double SpringCurve::eased(double progress) const
{
    if (progress >= 1.0)
        return 1.0;
    return valueAt(progress * m_duration);
}

QEasingCurve SpringCurve::easing() const
{
    // Cubic pieces through samples of the spring (Catmull-Rom tangents), the
    // samples denser at the steep start; the last piece ends at (1, 1) as Qt
    // requires. Qt 6.4 writes past its buffers with more than eight pieces.
    constexpr int samples = 8;
    QList<QPointF> pts;
    for (int i = 0; i <= samples; ++i) {
        const double p = std::pow(double(i) / samples, 1.5);
        pts.append(QPointF(p, eased(p)));
    }
    auto at = [&pts](int i) { return pts[std::clamp(i, 0, int(pts.size()) - 1)]; };
    QEasingCurve curve(QEasingCurve::BezierSpline);
    for (int i = 0; i < samples; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) / 6.0;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) / 6.0;
        curve.addCubicBezierSegment(c1, c2, at(i + 1));
    }
    return curve;
}
