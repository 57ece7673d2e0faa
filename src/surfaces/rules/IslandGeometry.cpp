/*
 * Pure arithmetic for the caption island. It turns text settings into a content height and screen
 * descriptions into frames, turns a level into bar sizes and a stored level into a collapse delay.
 * Housing and notch width come from CaptionScreenPolicy and open content size from
 * CaptionIslandLayout. Nothing is stored, so the functions can be called in any order.
 */
#include "surfaces/rules/IslandGeometry.h"

#include "surfaces/rules/CaptionCollapseLevel.h"
#include "surfaces/rules/CaptionIslandLayout.h"
#include "surfaces/rules/CaptionScreenPolicy.h"

#include <algorithm>
#include <cmath>

namespace IslandGeometry {

double contentHeight(const HeightInputs& in)
{
    // The scale s is relative to medium (18): small gives 15/18, large 26/18.
    const double size = in.fontLevel == QLatin1String("small") ? 15 : in.fontLevel == QLatin1String("large") ? 26 : 18;
    const double s = size / 18.0;
    const bool sourceOnly = in.display == QLatin1String("source");
    const bool translationOnly = in.display == QLatin1String("translation");
    const double banner = in.blocked ? 40 : 0;
    const double newest = (sourceOnly ? 22 : translationOnly ? 48 : 70) * s;
    const double further = 25 * s + 4;
    // extra counts the further rows that fit under the newest row and any banner within 137, at
    // most 3. For medium text with both lines, trunc((137 - 70) / 29) = 2.
    const double extra = std::clamp(std::trunc((137 - newest - banner) / std::max(further, 1.0)), 0.0, 3.0);
    const int rows = std::max(in.rows, 0) + (in.pending ? 1 : 0);
    // n never exceeds the rows present, so with no rows k is 0 and the height still holds one
    // newest row: 16 + 70 = 86 at medium.
    const int n = std::min(rows, int(extra) + 1);
    const int k = std::max(n - 1, 0);
    const double t = sourceOnly ? 0 : 48;
    const double src = translationOnly ? 0 : 22;
    // The 4 px gap per further row is not scaled. Medium, both lines, three rows: 16 + 8 + (48 +
    // 22 + 50) = 144.
    return std::clamp(16 + banner + 4 * k + s * (t + src + 25 * k), 64.0, 153.0);
}

double notchWidth(const ScreenInfo& screen)
{
    return CaptionScreenPolicy::notchWidth(screen.auxiliaryTopLeftArea, screen.auxiliaryTopRightArea);
}

bool hasHousing(const ScreenInfo& screen)
{
    return CaptionScreenPolicy::hasNotch(screen.auxiliaryTopLeftArea, screen.auxiliaryTopRightArea, screen.builtIn,
                                         screen.topInset);
}

QSizeF contentSize(bool open, const QRectF& screenFrame, double notchWidth, double openHeight)
{
    if (open)
        return CaptionIslandLayout::notchContentSize(screenFrame, 0.5, openHeight);
    // The pill ignores the screen frame and open height. A negative notch width counts as 0, so
    // without a housing the pill is 210 by 12.
    return {std::max(notchWidth, 0.0) + pillExtraWidth, pillHeight};
}

QRectF kitWindowFrame(const ScreenInfo& screen, const QSizeF& content)
{
    const QRectF& f = screen.frame;
    const double width = content.width() + CaptionIslandLayout::sidePadding;
    const bool housing = hasHousing(screen);
    // With a housing the window also spans the strip between the frame's top and the visible
    // frame's top. A 32 strip and content 100 give a window 147 high.
    const double height = housing ? content.height() + (f.bottom() - screen.visibleFrame.bottom()) + 15
                                  : content.height() + 8 + 15;
    // Bottom-left coordinates: QRectF::bottom() is the top edge (maxY).
    const double top = housing ? f.bottom() : f.bottom() - 8;
    return {f.center().x() - width / 2, top - height, width, height};
}

QRectF panelIslandFrame(const std::optional<ScreenInfo>& screen, bool expanded, double openHeight)
{
    if (!screen)
        return {};
    QSizeF size;
    if (expanded) {
        const QSizeF content = CaptionIslandLayout::notchContentSize(screen->frame, 0.5, openHeight);
        size = QSizeF(content.width() + CaptionIslandLayout::sidePadding, content.height() + 23);
    } else {
        size = QSizeF(std::max(notchWidth(*screen), 0.0) + 240, 35);
    }
    const double x = screen->frame.center().x() - size.width() / 2;
    // y is the rectangle's bottom edge in these coordinates. The island's top therefore lands on
    // the visible frame's top, or 8 below the screen's top.
    const double y = hasHousing(*screen) ? screen->visibleFrame.bottom() - size.height()
                                         : screen->frame.bottom() - 8 - size.height();
    return {QPointF(x, y), size};
}

std::array<Bar, 3> bars(double level)
{
    const double l = std::clamp(level, 0.0, 1.0);
    constexpr double floor = 138.0 / 255.0;
    // At level 0 the side bars are 5 high and the middle one 4, both at the floor opacity. The
    // middle bar is taller only above a level of 1/3.
    const Bar side{7 * l + 5, std::max(0.55 * l + 0.35, floor)};
    const Bar middle{10 * l + 4, std::max(0.5 * l + 0.28, floor)};
    return {side, middle, side};
}

std::optional<std::chrono::milliseconds> collapseDelay(const QString& level)
{
    using namespace std::chrono_literals;
    // An unparsable raw value counts as medium, which breaks out to the shared 8 s return.
    switch (CaptionCollapse::fromRawValue(level).value_or(CaptionCollapseLevel::medium)) {
    case CaptionCollapseLevel::off:
        return std::nullopt;
    case CaptionCollapseLevel::fast:
        return 4000ms;
    case CaptionCollapseLevel::slow:
        return 16000ms;
    case CaptionCollapseLevel::medium:
        break;
    }
    return 8000ms;
}

} // namespace IslandGeometry
