/*
 * Root widget of the panel-drawn island. It lays the expanded island content inside fixed padding
 * and paints a rounded background whose radius follows the state's expanded flag.
 */
#include "surfaces/panel/IslandPanelView.h"

#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"
#include "surfaces/island/IslandExpandedView.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSide = 15;
constexpr int kTop = 8;
constexpr int kBottom = 15;
} // namespace

IslandPanelView::IslandPanelView(CaptionState& state, IslandDisplayContext& display, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = new IslandExpandedView(state, display, this);
    // A repaint on each change of the expanded flag switches the shape between rounded and
    // capsule; qOverload picks the no-argument update() slot.
    connect(&state, &CaptionState::wantsIslandExpandedChanged, this, qOverload<>(&QWidget::update));
}

double IslandPanelView::cornerRadius() const
{
    return m_state.wantsIslandExpanded() ? 20 : 999;
}

void IslandPanelView::resizeEvent(QResizeEvent*)
{
    // The island's frame is the content's size plus this padding.
    const QRect area = rect().adjusted(kSide, kTop, -kSide, -kBottom);
    // The floor of 1 keeps the content's geometry non-empty when the window is smaller than the
    // padding.
    m_content->setGeometry(area.x(), area.y(), std::max(area.width(), 1), std::max(area.height(), 1));
}

void IslandPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Capping the radius at half the shorter side is what turns 999 into a capsule: a 300×60 rect
    // gets a radius of 30.
    const double radius = std::min(cornerRadius(), std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    painter.fillPath(path, VTColor::notchBackground().resolve(this));
}
