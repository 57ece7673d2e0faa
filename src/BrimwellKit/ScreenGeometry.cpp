/*
 * Derives housing, menu-bar and panel rectangles from a ScreenInfo; with y pointing up, maxY is
 * the frame's top edge.
 */
#include "BrimwellKit/ScreenGeometry.h"

namespace ScreenGeometry {
namespace {
double maxY(const QRectF& r) { return r.y() + r.height(); }
double midX(const QRectF& r) { return r.x() + r.width() / 2.0; }
}

bool hasNotch(const ScreenInfo& screen)
{
    // Both auxiliary areas decide on their own, even for a screen without a number.
    if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea)
        return true;
    if (!screen.id || !screen.builtIn)
        return false;
    return screen.topInset > 0;
}

QRectF notchFrameWithMenubarAsBackup(const ScreenInfo& screen)
{
    const QRectF& f = screen.frame;
    if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        // The housing is what the two areas leave: a 1512-wide frame with two 656-wide areas gives
        // 200, centred on the top edge.
        const double w = f.width() - screen.auxiliaryTopLeftArea->width() - screen.auxiliaryTopRightArea->width();
        const double h = screen.topInset;
        return QRectF(midX(f) - w / 2.0, maxY(f) - h, w, h);
    }
    const double h = menubarHeight(screen);
    return QRectF(midX(f) - 150.0, maxY(f) - h, 300.0, h);
}

double menubarHeight(const ScreenInfo& screen)
{
    return maxY(screen.frame) - maxY(screen.visibleFrame);
}

QRectF panelFrame(const ScreenInfo& screen)
{
    const QRectF& f = screen.frame;
    const double w = f.width();
    const double h = f.height();
    // Its y is the frame's top minus half the height, so the panel hangs from the top edge.
    return QRectF(midX(f) - w / 4.0, maxY(f) - h / 2.0, w / 2.0, h / 2.0);
}

} // namespace ScreenGeometry
