/*
 * Shows one compact label of a BrimwellInfo through a child InfoLabelView. When the label changes
 * on screen, snapshots of the old and new label are cross-painted by a ViewTransition driven by
 * m_swap, with the live child hidden until the swap ends.
 */
#include "BrimwellKit/InfoCompactView.h"

#include "BrimwellKit/BrimwellInfo.h"
#include "BrimwellKit/InfoLabelView.h"
#include "BrimwellKit/ViewTransition.h"

#include <QPainter>

InfoCompactView::InfoCompactView(BrimwellInfo& info, bool leading, QWidget* parent)
    : QWidget(parent)
    , m_info(info)
    , m_leading(leading)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_swap.setStartValue(0.0);
    m_swap.setEndValue(1.0);
    // At least 1 ms, so a zero spring duration still gives a running animation that finishes.
    m_swap.setDuration(std::max(1, m_spring.durationMs()));
    connect(&m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Runs linearly from 0 to 1; the spring-eased value is clamped so the paint weights stay
        // in [0,1].
        m_presence = std::clamp(m_spring.eased(v.toDouble()), 0.0, 1.0);
        update();
    });
    connect(&m_swap, &QVariantAnimation::finished, this, &InfoCompactView::finishSwap);
    connect(&info, leading ? &BrimwellInfo::compactLeadingChanged : &BrimwellInfo::compactTrailingChanged, this,
            &InfoCompactView::refresh);
    refresh();
}

void InfoCompactView::refresh()
{
    const auto& label = m_leading ? m_info.compactLeading() : m_info.compactTrailing();
    if (label && m_label && m_label->label() == *label)
        return;
    // On screen with a label showing: the old one leaves from how it looks now.
    const bool animate = isVisible() && m_label && label && !rect().isEmpty();
    // Ends any running swap and shows the current label again before it is grabbed.
    finishSwap();
    m_leaving = animate ? m_label->grab() : QPixmap();
    delete m_label;
    m_label = nullptr;
    if (label) {
        m_label = new InfoLabelView(*label, this);
        m_label->setGeometry(rect());
        m_label->show();
    }
    updateGeometry();
    if (!animate)
        return;
    // The new label is grabbed while shown, then hidden: the snapshots do the drawing until
    // finishSwap.
    m_arriving = m_label->grab();
    m_label->hide();
    m_presence = 0;
    m_swap.start();
    update();
}

void InfoCompactView::finishSwap()
{
    // Also true when a swap was set up but the animation is not running, so the hidden label is
    // always shown again.
    const bool wasSwapping = swapping() || !m_leaving.isNull();
    m_swap.stop();
    m_presence = 1;
    m_leaving = QPixmap();
    m_arriving = QPixmap();
    m_leavingBlurs.clear();
    m_arrivingBlurs.clear();
    if (wasSwapping && m_label)
        m_label->show();
    update();
}

QSize InfoCompactView::sizeHint() const
{
    // Zero with no label, so the side takes no room.
    return m_label ? m_label->sizeHint() : QSize(0, 0);
}

void InfoCompactView::resizeEvent(QResizeEvent*)
{
    if (m_label)
        m_label->setGeometry(rect());
}

void InfoCompactView::paintEvent(QPaintEvent*)
{
    // With no swap the child label draws itself.
    if (m_leaving.isNull() && m_arriving.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ViewTransition transition{10, 0.8, 0.8, {0.5, 0.5}};
    const QRectF place = rect();
    // Weights add to one: at presence 0.3 the old label draws at 0.7 and the new one at 0.3.
    if (!m_leaving.isNull() && m_presence < 1)
        transition.paint(painter, m_leaving, place, 1 - m_presence, &m_leavingBlurs);
    if (!m_arriving.isNull() && m_presence > 0)
        transition.paint(painter, m_arriving, place, m_presence, &m_arrivingBlurs);
}
