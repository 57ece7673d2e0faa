/*
 * Rules for choosing the island's screen and measuring a camera housing from the top areas beside
 * it.
 */
#include "surfaces/rules/CaptionScreenPolicy.h"

namespace CaptionScreenPolicy {

std::optional<int> islandIndex(const QList<Display>& displays)
{
    for (int i = 0; i < displays.size(); ++i) {
        if (displays[i].isBuiltIn && displays[i].hasNotch)
            return i;
    }
    // The list is scanned before this test, so an empty list falls through to none.
    if (displays.isEmpty())
        return std::nullopt;
    return 0;
}

bool hasNotch(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea, bool isBuiltIn,
              double topInset)
{
    // Two side areas mark a housing even on a screen that is not built in.
    if (topLeftArea && topRightArea)
        return true;
    return isBuiltIn && topInset > 0;
}

double notchWidth(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea)
{
    if (!topLeftArea || !topRightArea)
        return 0;
    if (topLeftArea->width() <= 1 || topRightArea->width() <= 1)
        return 0;
    // For example, a left area ending at 700 and a right area starting at 900 leave a 200-point
    // housing; a gap of 8 or less counts as none.
    const double gap = topRightArea->left() - topLeftArea->right();
    return gap > 8 ? gap : 0;
}

} // namespace CaptionScreenPolicy
