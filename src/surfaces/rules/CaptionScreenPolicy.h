#pragma once
// On which screen the island draws, and how wide a screen's camera housing is.
#include <QList>
#include <QRectF>
#include <optional>

namespace CaptionScreenPolicy {
struct Display {
    bool isBuiltIn = false;
    bool hasNotch = false;
};

// The first built-in display with a housing; else the first display; none for no displays.
std::optional<int> islandIndex(const QList<Display>& displays);

// A housing: both areas beside it present, or else a built-in screen whose top
// inset is above 0.
bool hasNotch(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea, bool isBuiltIn,
              double topInset);

// The gap between the two areas beside the housing: 0 when either is missing or
// at most 1 point wide, or when the gap is not above 8 points.
double notchWidth(const std::optional<QRectF>& topLeftArea, const std::optional<QRectF>& topRightArea);
} // namespace CaptionScreenPolicy
