#pragma once
// Where the desktop caption panel goes: over the lower edge of the window that
// plays the sound, else at the bottom centre of the screen; how wide it is for
// the width level; and when a moved source window counts as moved.
//
// Rectangles are in bottom-left coordinates (origin at the lower left of the
// primary screen, y up), as the kit's ScreenCoordinates converts them.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace CaptionPanelPlacement {

inline constexpr double minimumWidth = 480;
inline constexpr double sideMargin = 24;
inline constexpr double titledHeight = 220;
inline constexpr double compactHeight = 132;
inline constexpr double bottomGap = 28;         // above the visible frame without a source
inline constexpr double sourceWidthReduction = 32;
inline constexpr double sourceWidthShare = 0.5; // of the visible width, the least a source leaves
inline constexpr double aboveSourceBottom = 16;
inline constexpr double minimumBottomGap = 4;   // above the visible frame with a source
inline constexpr double sourceMoveThreshold = 20;

// "small" 0.26, "large" 0.8, anything else 0.5.
double widthFraction(const QString& widthLevel);

struct Screen {
    QRectF frame;
    QRectF visibleFrame;
};

struct Inputs {
    std::optional<QRectF> source;  // the sound's window
    QList<Screen> screens;         // in the desktop's order
    int mainScreen = 0;            // index of the screen used without a source
    bool userAdjusted = false;     // "captionUserAdjusted"
    bool force = false;
    bool compact = false;
    QString widthLevel = QStringLiteral("medium");
    QSizeF currentSize;            // kept when the user adjusted the panel
};

// The panel's new frame; none when nothing may change (adjusted and not
// forced, or no screen at all).
std::optional<QRectF> place(const Inputs& in);

// Whether the source window moved or changed width by the threshold since `last`.
bool sourceMoved(const std::optional<QRectF>& last, const QRectF& now);

// The width command: the panel keeps its bottom and height and takes the
// width level's share of the screen (at least 480, at most the screen less 24),
// kept inside the visible frame.
QRectF widthFrame(const QRectF& panel, const Screen& screen, const QString& widthLevel);

} // namespace CaptionPanelPlacement
