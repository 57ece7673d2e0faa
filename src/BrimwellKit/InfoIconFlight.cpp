/*
 * Flies a picture of one label view, drawn over the content view, to the place where the other
 * label view will appear. start() finds the NotchContentView that holds `from`, builds the overlay
 * at once and hides both views, then waits one event-loop turn before reading the target
 * rectangle. takeOff() runs a 0 to 1 animation, and each eased value moves the drawn rectangle
 * between the two places. land() shows both views again and deletes the overlay, whether the
 * animation finished or land() was called directly.
 */
#include "BrimwellKit/InfoIconFlight.h"

#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/InfoLabelView.h"
#include "BrimwellKit/NotchContentView.h"

#include <QPainter>
#include <QTimer>

namespace {
// Starts at w itself and walks up the parent chain; returns nullptr when no ancestor is a
// NotchContentView.
NotchContentView* contentOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* content = qobject_cast<NotchContentView*>(p))
            return content;
    }
    return nullptr;
}

// Moves each of x, y, width and height separately in a straight line, e.g. t = 0.5 between widths
// 20 and 40 gives 30; a t beyond 0 to 1 carries the rectangle past a or b.
QRectF rectBetween(const QRectF& a, const QRectF& b, double t)
{
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(m(a.x(), b.x()), m(a.y(), b.y()), m(a.width(), b.width()), m(a.height(), b.height()));
}
} // namespace

void InfoIconFlight::start(const Brimwell& presenter, InfoLabelView* from, InfoLabelView* to)
{
    // contentOf is called only when both views exist, so `to` is never dereferenced as null later
    // on.
    NotchContentView* content = from && to ? contentOf(from) : nullptr;
    if (!content || !from->isVisible())
        return;
    // The flight is a child of content, so it lives until land() calls deleteLater or content goes
    // away.
    auto* flight = new InfoIconFlight(content, from, to, presenter.stateAnimation());
    const bool toExpanded = presenter.state() == BrimwellState::Expanded;
    // The content view lays out the new state when it hears of it, after this.
    QTimer::singleShot(0, flight, [flight, content, to, toExpanded] {
        const QRectF slot = content->targetRect(toExpanded ? BrimwellSection::Expanded : BrimwellSection::CompactLeading);
        const QRectF target = toExpanded ? QRectF(slot.topLeft() + to->pos(), to->size())
                                         : QRectF(slot.topLeft(), slot.size());
        flight->takeOff(target);
    });
}

InfoIconFlight::InfoIconFlight(QWidget* content, InfoLabelView* from, InfoLabelView* to, const SpringCurve& spring)
    : QWidget(content)
    , m_fromView(from)
    , m_toView(to)
    , m_spring(spring)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The picture is grabbed before the views are concealed, because a concealed view paints
    // nothing.
    m_picture = from->grab();
    // The start rectangle is in content coordinates, and m_now begins there so a paint before
    // takeOff shows the picture in its old place.
    m_from = m_now = QRectF(from->mapTo(content, QPoint(0, 0)), from->size());
    from->setConcealed(true);
    to->setConcealed(true);
    // The overlay covers all of content so the picture can be drawn anywhere along its path.
    setGeometry(content->rect());
    raise();
    show();
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_now = rectBetween(m_from, m_to, m_spring.eased(v.toDouble()));
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &InfoIconFlight::land);
}

void InfoIconFlight::takeOff(QRectF to)
{
    m_to = to;
    // The animation lasts at least 1 ms, so a spring with a zero duration still runs and emits
    // finished, which lands the flight.
    m_animation.setDuration(std::max(1, m_spring.durationMs()));
    m_animation.start();
}

void InfoIconFlight::land()
{
    // Stopping here lets land() be called directly without the animation finishing afterwards; the
    // QPointer checks skip views deleted during the flight.
    m_animation.stop();
    if (m_fromView)
        m_fromView->setConcealed(false);
    if (m_toView)
        m_toView->setConcealed(false);
    deleteLater();
}

void InfoIconFlight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(m_now, m_picture, QRectF(m_picture.rect()));
}
