/*
 * Sizes the open island's content from the screen width alone.
 */
#include "surfaces/rules/CaptionIslandLayout.h"

#include <algorithm>

namespace CaptionIslandLayout {

QSizeF notchContentSize(const QRectF& screenFrame, double widthFraction, double height)
{
    (void)widthFraction; // the island's width follows the screen alone
    const double w = screenFrame.width();
    // For example, a 1280-wide screen gives max(420, 512) = 512, which fits under 1264; less 30
    // that is 482.
    const double base = w >= 1440 ? 560 : std::max(420.0, 0.4 * w);
    const double width = std::max(std::min(base, w - 16), 1.0);
    return {width - sidePadding, height};
}

} // namespace CaptionIslandLayout
