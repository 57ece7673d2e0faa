/*
 * Paints the idle pill from a look value that setLook stores: a capsule tinted with the warning or
 * history ink colour at the look's opacity, and, when the look has bars, three capsules to its
 * right whose heights and opacities come from the look. The whole group is centred in the widget.
 * setLook refreshes the accessible name on every call but repaints only when the look differs.
 */
#include "surfaces/feed/CaptionIdleView.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"

#include <QPainter>
#include <QPainterPath>

CaptionIdleView::CaptionIdleView(QWidget* parent) : QWidget(parent)
{
    // Starts from the look for false, false, false and 0, so the widget has an accessible name
    // before any setLook call.
    m_look = CaptionFeedLayout::idleLook(false, false, false, 0);
    setAccessibleName(L10n::tr(m_look.accessibleKey));
}

void CaptionIdleView::setLook(const CaptionFeedLayout::IdleLook& look)
{
    // The label also follows the UI language; the pill repaints only when its look changes.
    const QString label = L10n::tr(look.accessibleKey);
    if (label != accessibleName())
        setAccessibleName(label);
    if (look == m_look)
        return;
    m_look = look;
    update();
}

void CaptionIdleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double pillWidth = 22;
    constexpr double spacing = 8;
    constexpr double barWidth = 3;
    // With bars the group is 22 + 8 + 3·3 + 2·8 = 55 wide, without them 22; in a widget 100 wide,
    // x starts at 22.5 with bars.
    const double total = pillWidth + (m_look.bars ? spacing + 3 * barWidth + 2 * spacing : 0);
    double x = (width() - total) / 2;
    const double mid = height() / 2.0;

    auto capsule = [&](const QRectF& r, const QColor& colour, double opacity) {
        QPainterPath path;
        // A radius of half the shorter side makes both ends fully round, for the 8-high pill and
        // the 3-wide bars alike.
        path.addRoundedRect(r, std::min(r.width(), r.height()) / 2, std::min(r.width(), r.height()) / 2);
        painter.setOpacity(opacity);
        painter.fillPath(path, colour);
    };
    const QColor pill = (m_look.pillWarning ? VTColor::warning() : VTColor::historyInk()).resolve(this);
    capsule(QRectF(x, mid - 4, pillWidth, 8), pill, m_look.pillOpacity);
    if (!m_look.bars)
        return;
    x += pillWidth + spacing;
    const QColor ink = VTColor::historyInk().resolve(this);
    for (int i = 0; i < 3; ++i) {
        const double h = m_look.barHeights[size_t(i)];
        capsule(QRectF(x, mid - h / 2, barWidth, h), ink, m_look.barOpacities[size_t(i)]);
        x += barWidth + spacing;
    }
}
