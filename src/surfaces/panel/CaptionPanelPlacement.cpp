/*
 * Computes the caption panel's frame in bottom-left coordinates from the screens, the source
 * window, the width level and the user's adjustment. place() builds a whole new frame,
 * widthFrame() changes only the width of a panel that already exists, and sourceMoved() decides
 * whether a source change is large enough to place the panel again. Every function works only on
 * its arguments, so there is no shared state and no call order.
 */
#include "surfaces/panel/CaptionPanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace CaptionPanelPlacement {

double widthFraction(const QString& widthLevel)
{
    if (widthLevel == QLatin1String("small"))
        return 0.26;
    if (widthLevel == QLatin1String("large"))
        return 0.8;
    return 0.5;
}

std::optional<QRectF> place(const Inputs& in)
{
    // An adjusted panel stays put unless forced; a forced placement still keeps currentSize and
    // only moves the panel.
    if (in.userAdjusted && !in.force)
        return std::nullopt;
    if (in.screens.isEmpty())
        return std::nullopt;

    const Screen* screen = nullptr;
    // The screen is the first one whose full frame contains the source's centre, so a source that
    // straddles two screens goes with its middle.
    if (in.source) {
        const QPointF centre = in.source->center();
        for (const Screen& s : in.screens) {
            if (s.frame.contains(centre)) {
                screen = &s;
                break;
            }
        }
    }
    if (!screen)
        screen = &in.screens[std::clamp(in.mainScreen, 0, int(in.screens.size()) - 1)];
    const QRectF vf = screen->visibleFrame;

    double width = in.currentSize.width();
    double height = in.currentSize.height();
    if (!in.userAdjusted) {
        // For example, "medium" on a 1920-wide frame gives min(960, 1896) = 960; "small" on an
        // 800-wide frame gives 208, which is raised to 480.
        width = std::max(minimumWidth, std::min(widthFraction(in.widthLevel) * vf.width(), vf.width() - sideMargin));
        height = in.compact ? compactHeight : titledHeight;
    }

    double x = 0;
    double y = 0;
    if (!in.source) {
        x = vf.center().x() - width / 2;
        y = vf.top() + bottomGap; // bottom-left coordinates: top() is minY
    } else {
        const QRectF& source = *in.source;
        // The width is narrowed to the source's width less 32, but never below half the visible
        // width. For example, a 600-wide source on a 1920-wide frame gives min(960, max(568, 960))
        // = 960, so the source can only narrow the level's width.
        if (!in.userAdjusted)
            width = std::max(minimumWidth, std::min(width, std::max(source.width() - sourceWidthReduction,
                                                                    sourceWidthShare * vf.width())));
        x = source.center().x() - width / 2;
        // y is the panel's bottom edge: 16 above the source's bottom, but at least 4 above the
        // visible frame's bottom.
        y = std::max(vf.top() + minimumBottomGap, source.top() + aboveSourceBottom);
    }
    // When the panel is wider than the frame, the upper bound becomes vf.left(), so the panel pins
    // to the left edge.
    x = std::min(std::max(x, vf.left()), std::max(vf.left(), vf.left() + vf.width() - width));
    return QRectF(x, y, width, height);
}

bool sourceMoved(const std::optional<QRectF>& last, const QRectF& now)
{
    if (!last)
        return true;
    // Only the centre x, the bottom edge and the width count; a change of height alone is not a
    // move.
    return std::abs(now.center().x() - last->center().x()) >= sourceMoveThreshold
        || std::abs(now.top() - last->top()) >= sourceMoveThreshold
        || std::abs(now.width() - last->width()) >= sourceMoveThreshold;
}

QRectF widthFrame(const QRectF& panel, const Screen& screen, const QString& widthLevel)
{
    const QRectF vf = screen.visibleFrame;
    const double w = vf.width();
    // Here the cap of the screen less 24 is applied after the 480 floor, so on a narrow screen the
    // cap wins, unlike in place(). The bound of 1 keeps the width positive.
    const double width = std::min(std::max(widthFraction(widthLevel) * w, minimumWidth), std::max(w - sideMargin, 1.0));
    const double x = std::min(vf.left() + vf.width() - width, std::max(panel.left(), vf.left()));
    return QRectF(x, panel.top(), width, panel.height());
}

} // namespace CaptionPanelPlacement
