#pragma once
// The screen both island engines draw on, over the kit's screen model.
#include "BrimwellKit/ScreenInfo.h"

#include <QList>
#include <optional>

namespace CaptionIslandScreen {
// The machine's own display (the kit decides by connector name).
bool isBuiltIn(const ScreenInfo& screen);
// The screen at CaptionScreenPolicy::islandIndex of `screens` (in Qt's order):
// the first built-in screen with a housing, else the first; none without screens.
std::optional<ScreenInfo> selected(const QList<ScreenInfo>& screens);
} // namespace CaptionIslandScreen
