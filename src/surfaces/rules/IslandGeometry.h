#pragma once
// The island's numbers, as pure functions: the open island's content height,
// the content size open and collapsed, the notch-kit window's frame, the frame
// of the panel-drawn island, the pill's level bars and the collapse delay.
// Rectangles are in the kit's bottom-left coordinates (see ScreenCoordinates).
#include "BrimwellKit/ScreenInfo.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace IslandGeometry {

// What the open island's height depends on.
struct HeightInputs {
    bool pending = false;        // uncut source text or a draft of it
    QString fontLevel;           // "small", "large", else medium
    QString display;             // "source", "translation", else both
    bool blocked = false;        // an error banner or the paused banner
    int rows = 0;                // visible chunks that are not markers
};
// 16 + banner + the newest row + as many further rows as fit, clamped to 64...153.
double contentHeight(const HeightInputs& in);

// The housing's width on a screen (0 without one).
double notchWidth(const ScreenInfo& screen);
// A camera housing: both areas beside it, or a built-in screen with a top inset.
bool hasHousing(const ScreenInfo& screen);

inline constexpr double pillExtraWidth = 210;
inline constexpr double pillHeight = 12;
// Open: the content width for the screen and `openHeight`; collapsed: the pill.
QSizeF contentSize(bool open, const QRectF& screenFrame, double notchWidth, double openHeight);

// The notch-kit island's window for a content size: 30 wider than the content,
// centred; hanging from the top edge below the strip with a housing, else 8
// below the top; 15 below the content.
QRectF kitWindowFrame(const ScreenInfo& screen, const QSizeF& content);

// The panel-drawn island's frame on `screen` (the zero rectangle without one):
// expanded content + 30 by content height + 23, collapsed housing + 240 by 35;
// under the strip with a housing, else 8 below the top.
QRectF panelIslandFrame(const std::optional<ScreenInfo>& screen, bool expanded, double openHeight);

struct Bar {
    double height = 0;
    double opacity = 0;
};
// The pill's three level bars at level `level` (0...1); never fainter than 138/255.
std::array<Bar, 3> bars(double level);

// Quiet time before the island collapses for a stored collapse level: none for
// "off", 4 s "fast", 16 s "slow", 8 s for "medium" and anything else.
std::optional<std::chrono::milliseconds> collapseDelay(const QString& level);

} // namespace IslandGeometry
