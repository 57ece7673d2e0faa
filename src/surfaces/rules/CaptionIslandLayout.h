#pragma once
// The open island's content size on a screen: 560 wide from 1,440 points of
// screen width, else the larger of 420 and 0.4 of the width; never wider than
// the screen less 16 (and at least 1); less the 30 points of side padding the
// island adds back. The width level does not change the island.
#include <QRectF>
#include <QSizeF>

namespace CaptionIslandLayout {
inline constexpr double sidePadding = 30;

QSizeF notchContentSize(const QRectF& screenFrame, double widthFraction, double height);
} // namespace CaptionIslandLayout
