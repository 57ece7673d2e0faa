/*
 * Draws a progress ring for a shared ProgressValue. showEvent records the clock time, and a 16 ms
 * frame timer repaints until sweep() reaches 1. paintEvent scales both the arc's length and its
 * opacity by sweep(). After that, value changes repaint only through the changed signal. Every
 * ring reads one process-wide clock, which falls back to a monotonic timer when none is set.
 */
#include "BrimwellKit/ProgressRing.h"

#include "BrimwellKit/NotchEnvironment.h"
#include "BrimwellKit/ProgressValue.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

namespace {

std::function<double()>& clockSource()
{
    // Shared by every ring; an empty function means the monotonic timer below is used.
    static std::function<double()> clock;
    return clock;
}

double now()
{
    if (clockSource())
        return clockSource()();
    static QElapsedTimer monotonic = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(monotonic.nsecsElapsed()) / 1e9;
}

const QEasingCurve& sweepCurve()
{
    // An ease-out: the first control point sits straight above the start, so the arc moves fastest
    // at first and slows into its value.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0.55), QPointF(0.45, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

ProgressRing::ProgressRing(std::shared_ptr<ProgressValue> value, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a value only the track is drawn; changed(double) connects to the argument-less
    // update(), dropping the double.
    if (m_value)
        connect(m_value.get(), &ProgressValue::changed, this, qOverload<>(&QWidget::update));
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        update();
        // Once the sweep is complete further frames would look the same, so the timer stops.
        if (sweep() >= 1.0)
            m_frames.stop();
    });
}

void ProgressRing::setClock(std::function<double()> clock)
{
    clockSource() = std::move(clock);
}

double ProgressRing::thickness() const
{
    return NotchEnvironment::section(this) == BrimwellSection::Expanded ? 4.0 : 3.0;
}

QColor ProgressRing::arcColor() const
{
    if (m_color)
        return *m_color;
    return NotchEnvironment::style(this).isNotch() ? QColor(Qt::white) : palette().color(QPalette::WindowText);
}

double ProgressRing::sweep() const
{
    if (!m_shownAt)
        return 0;
    // Example: 0.5 s after showing, t = (0.5 - 0.1) / 0.8 = 0.5, so the curve's midpoint value is
    // returned; before 0.1 s t is not positive and no arc shows.
    const double t = (now() - *m_shownAt - kDelay) / kSweep;
    if (t <= 0)
        return 0;
    return t >= 1 ? 1.0 : sweepCurve().valueForProgress(t);
}

void ProgressRing::showEvent(QShowEvent*)
{
    // Shown afresh (first time, or again after being hidden): the sweep replays.
    if (!m_shownAt) {
        m_shownAt = now();
        m_frames.start();
    }
}

void ProgressRing::hideEvent(QHideEvent*)
{
    m_shownAt.reset();
    m_frames.stop();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = thickness();
    const double side = std::min(width(), height());
    // A centred square inset by half the pen width so the stroke stays inside; a 20×30 widget with
    // width 3 gives (1.5, 6.5, 17, 17).
    const QRectF box = QRectF((width() - side) / 2, (height() - side) / 2, side, side).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (box.width() <= 0)
        return;
    const QColor base = arcColor();

    // The track: the foreground's tertiary level.
    QColor track = NotchEnvironment::style(this).isNotch() ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    track.setAlphaF(0.25);
    p.setPen(QPen(track, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);

    const double s = sweep();
    const double fraction = std::clamp(m_value ? m_value->value() : 0.0, 0.0, 1.0) * s;
    if (s <= 0 || fraction <= 0)
        return;
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base);
    p.setOpacity(s);
    // The span below is negative, so the arc runs clockwise from 12 o'clock; fraction 0.25 gives
    // -1440 sixteenths, a quarter turn.
    p.setPen(QPen(QBrush(gradient), w, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    // Qt's angles run counter-clockwise from 3 o'clock, in 1/16 degree.
    p.drawArc(box, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}
