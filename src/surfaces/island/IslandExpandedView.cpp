/*
 * Hosts either the caption feed or the pill inside the island, and swaps between them when the
 * session's open wish changes. wishChanged records the new state and hands the old child to
 * startSwap. startSwap grabs both children as pixmaps and hides them, then m_swap drives
 * m_presence on a spring while paintEvent cross-fades the two shots. endSwap shows the real child
 * and drops the feed when closed. Session and display signals feed sizeInputsChanged, which
 * recomputes the content size, and checkActivity, which emits activity when watched session values
 * differ from the last ones seen.
 */
#include "surfaces/island/IslandExpandedView.h"

#include "BrimwellKit/SpringCurve.h"
#include "BrimwellKit/ViewTransition.h"
#include "session/CaptionState.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/island/IslandCompactLeading.h"
#include "surfaces/island/IslandCompactTrailing.h"
#include "surfaces/island/IslandDisplayContext.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace {
const SpringCurve& swapSpring()
{
    // Built once on first use and shared by the swap's duration and every eased step.
    static const SpringCurve spring(0.48, 0.86);
    return spring;
}
constexpr double kPillSideInset = 14;
} // namespace

IslandGeometry::HeightInputs IslandExpandedView::heightInputs(const CaptionState& state)
{
    IslandGeometry::HeightInputs in;
    in.pending = !state.pendingEn().isEmpty() || !state.pendingDraft().isEmpty();
    in.fontLevel = state.captionFontLevel();
    in.display = state.captionDisplay();
    in.blocked = state.errorBanner().has_value() || state.paused();
    // Marker chunks take no row: only text chunks add to the height.
    for (const CaptionChunk& chunk : state.visibleCaptionChunks())
        in.rows += chunk.isMarker ? 0 : 1;
    return in;
}

double IslandExpandedView::contentHeight(const CaptionState& state)
{
    return IslandGeometry::contentHeight(heightInputs(state));
}

IslandExpandedView::IslandExpandedView(CaptionState& state, IslandDisplayContext& display, QWidget* parent)
    : QWidget(parent), m_state(state), m_display(display)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_pill = new QWidget(this);
    auto* row = new QHBoxLayout(m_pill);
    row->setContentsMargins(int(kPillSideInset), 0, int(kPillSideInset), 0);
    row->setSpacing(10);
    m_leading = new IslandCompactLeading(state, m_pill);
    m_trailing = new IslandCompactTrailing(state, m_pill);
    row->addWidget(m_leading, 0, Qt::AlignVCenter);
    // The stretch pushes the status dot to the left edge and the bars to the right.
    row->addStretch(1);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);

    m_open = state.wantsIslandExpanded();
    // Starts directly in the wished state: there is no swap, the feed is made at once and the pill
    // is hidden.
    if (m_open) {
        makeFeed();
        m_pill->hide();
    }
    m_size = contentSize();

    m_swap.setStartValue(0.0);
    m_swap.setEndValue(1.0);
    // Clamped to at least 1 ms so the swap always has a positive duration.
    m_swap.setDuration(std::max(1, swapSpring().durationMs()));
    connect(&m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The spring may overshoot; clamping keeps both opacities within 0 to 1.
        m_presence = std::clamp(swapSpring().eased(v.toDouble()), 0.0, 1.0);
        update();
    });
    connect(&m_swap, &QVariantAnimation::finished, this, &IslandExpandedView::endSwap);

    connect(&state, &CaptionState::wantsIslandExpandedChanged, this, &IslandExpandedView::wishChanged);
    for (auto signal : {&CaptionState::chunksChanged, &CaptionState::pendingEnChanged,
                        &CaptionState::pendingDraftChanged, &CaptionState::errorBannerChanged,
                        &CaptionState::pausedChanged}) {
        connect(&state, signal, this, &IslandExpandedView::sizeInputsChanged);
        // These signals also count as caption activity; the font and display signals below only
        // resize.
        connect(&state, signal, this, &IslandExpandedView::checkActivity);
    }
    for (auto signal : {&CaptionState::captionFontLevelChanged, &CaptionState::captionDisplayChanged})
        connect(&state, signal, this, &IslandExpandedView::sizeInputsChanged);
    for (auto signal : {&IslandDisplayContext::visibleFrameChanged, &IslandDisplayContext::notchWidthChanged})
        connect(&display, signal, this, &IslandExpandedView::sizeInputsChanged);
    connect(&display, &IslandDisplayContext::hostSideInsetChanged, this, [this] {
        // The feed takes its inset when it is made.
        if (m_feed && m_open && !transitioning()) {
            dropFeed();
            makeFeed();
            layOutChildren();
        }
        sizeInputsChanged();
    });

    // Seeds what checkActivity last saw, so the first signal after construction reports only real
    // changes.
    const QList<CaptionChunk> chunks = state.chunks();
    if (!chunks.isEmpty())
        m_lastTranslation = chunks.last().zh;
    m_pendingEn = state.pendingEn();
    m_pendingDraft = state.pendingDraft();
    if (const auto banner = state.errorBanner())
        m_bannerText = banner->text;
    m_paused = state.paused();
}

IslandExpandedView::~IslandExpandedView()
{
    m_swap.stop();
}

CaptionFeedView* IslandExpandedView::feed() const
{
    return m_feed;
}

QSizeF IslandExpandedView::contentSize() const
{
    return IslandGeometry::contentSize(m_open, m_display.visibleFrame(), m_display.notchWidth(),
                                       contentHeight(m_state));
}

QSize IslandExpandedView::sizeHint() const
{
    // The kit's 30-point allowance replaces the host's two side insets. With a housing (inset 30),
    // the hint is 30 narrower than the content; without one (inset 15), it equals the content
    // width.
    const double width = m_size.width() + 30 - 2 * m_display.hostSideInset();
    return {std::max(1, qRound(width)), std::max(1, qRound(m_size.height()))};
}

QWidget* IslandExpandedView::current() const
{
    return m_open ? static_cast<QWidget*>(m_feed.data()) : m_pill;
}

void IslandExpandedView::makeFeed()
{
    if (m_feed)
        return;
    m_feed = new CaptionFeedView(m_state, true, m_display.hostSideInset(), this);
    connect(m_feed, &CaptionFeedView::revealCheckWanted, this, &IslandExpandedView::revealCheckWanted);
    connect(m_feed, &CaptionFeedView::appearanceWanted, this, &IslandExpandedView::appearanceWanted);
    m_feed->setGeometry(rect());
    m_feed->show();
}

void IslandExpandedView::dropFeed()
{
    if (!m_feed)
        return;
    m_feed->hide();
    // Deletion is deferred while the pointer is cleared now, so a feed signal still being handled
    // does not delete the feed under its own handler.
    m_feed->deleteLater();
    m_feed = nullptr;
}

void IslandExpandedView::wishChanged()
{
    const bool open = m_state.wantsIslandExpanded();
    if (open == m_open)
        return;
    // Taken before m_open flips, since current() answers from m_open.
    QWidget* leaving = current();
    m_open = open;
    startSwap(leaving);
    Q_EMIT openChanged(open);
    sizeInputsChanged();
}

void IslandExpandedView::startSwap(QWidget* leaving)
{
    // A hidden or zero-sized view skips the animation and settles at once through endSwap.
    const bool animate = isVisible() && !rect().isEmpty();
    m_swap.stop();
    // Only a child actually on screen is captured; otherwise the leaving side paints nothing.
    m_leavingShot = animate && leaving && leaving->isVisible() ? leaving->grab() : QPixmap();
    if (m_open)
        makeFeed();
    QWidget* arriving = current();
    arriving->setGeometry(rect());
    if (!animate) {
        endSwap();
        return;
    }
    // The arriving child is shown briefly so grab renders it, then both children are hidden, so
    // only the snapshots are painted until endSwap.
    arriving->show();
    m_arrivingShot = arriving->grab();
    if (leaving)
        leaving->hide();
    arriving->hide();
    m_presence = 0;
    m_swap.start();
    update();
}

void IslandExpandedView::endSwap()
{
    m_swap.stop();
    m_presence = 1;
    // Releases the snapshots and their blur caches; after this, paintEvent draws nothing and the
    // children paint themselves.
    m_leavingShot = QPixmap();
    m_arrivingShot = QPixmap();
    m_leavingBlurs.clear();
    m_arrivingBlurs.clear();
    if (m_open) {
        m_pill->hide();
        if (m_feed)
            m_feed->show();
    } else {
        // Closing deletes the feed rather than keeping it hidden; the next open builds a new one.
        dropFeed();
        m_pill->show();
    }
    layOutChildren();
    update();
}

void IslandExpandedView::finishTransitions()
{
    if (transitioning())
        endSwap();
    m_trailing->finishAnimation();
    // The feed's own transitions settle too.
    if (m_feed)
        m_feed->finishTransitions();
}

void IslandExpandedView::sizeInputsChanged()
{
    const QSizeF size = contentSize();
    // An unchanged size stops here, so contentSizeChanged is never sent for a signal that alters
    // nothing.
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    // The kit's panel measures its client when the client itself asks for a
    // new layout (a widget without a layout only tells its parent).
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    Q_EMIT contentSizeChanged();
}

void IslandExpandedView::checkActivity()
{
    bool changed = false;
    // note updates one remembered value and flags a change; every value is still compared and
    // refreshed after the first difference.
    auto note = [&changed](auto& seen, const auto& now) {
        if (seen != now) {
            seen = now;
            changed = true;
        }
    };
    const QList<CaptionChunk> chunks = m_state.chunks();
    // The newest chunk's translation stands for caption activity: both a new chunk and a revised
    // last translation change it.
    note(m_lastTranslation, chunks.isEmpty() ? std::nullopt : std::optional<QString>(chunks.last().zh));
    note(m_pendingEn, m_state.pendingEn());
    note(m_pendingDraft, m_state.pendingDraft());
    const auto banner = m_state.errorBanner();
    note(m_bannerText, banner ? std::optional<QString>(banner->text) : std::nullopt);
    note(m_paused, m_state.paused());
    if (changed)
        Q_EMIT activity();
}

void IslandExpandedView::layOutChildren()
{
    if (m_feed)
        m_feed->setGeometry(rect());
    m_pill->setGeometry(rect());
}

void IslandExpandedView::resizeEvent(QResizeEvent*)
{
    layOutChildren();
}

void IslandExpandedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Q_EMIT activity();
}

void IslandExpandedView::paintEvent(QPaintEvent*)
{
    // Outside a swap, the real children paint themselves and this view stays transparent.
    if (!transitioning())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ViewTransition fade{10, 1, 1, {0.5, 0.5}};
    auto paintShot = [&](const QPixmap& shot, double presence, SnapshotBlurs& blurs) {
        if (shot.isNull() || presence <= 0)
            return;
        // Divides by the device pixel ratio so a high-density grab is drawn at the view's logical
        // size.
        const QSizeF size = QSizeF(shot.size()) / shot.devicePixelRatio();
        fade.paint(painter, shot, QRectF(QPointF(0, 0), size), presence, &blurs);
    };
    // The leaving shot fades out as the arriving one fades in, their presences summing to 1; a
    // null shot or a presence of 0 is skipped.
    paintShot(m_leavingShot, 1 - m_presence, m_leavingBlurs);
    paintShot(m_arrivingShot, m_presence, m_arrivingBlurs);
}
