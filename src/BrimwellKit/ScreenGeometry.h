#pragma once
// Screen queries of the kit, pure functions of a ScreenInfo (bottom-left
// coordinates throughout).
#include "BrimwellKit/ScreenInfo.h"

namespace ScreenGeometry {

// True with both auxiliary top areas; otherwise for a built-in screen with a top
// inset, and never for a screen without a number.
bool hasNotch(const ScreenInfo& screen);

// The camera housing, or, without the two auxiliary areas, a 300-wide rectangle
// centred on the top edge as high as the strip above the visible frame.
QRectF notchFrameWithMenubarAsBackup(const ScreenInfo& screen);

// Height of the strip between the frame's top and the visible frame's top.
double menubarHeight(const ScreenInfo& screen);

// The presenter's panel: half the screen's width and height, centred
// horizontally, its top edge on the top edge of the frame.
QRectF panelFrame(const ScreenInfo& screen);

} // namespace ScreenGeometry
