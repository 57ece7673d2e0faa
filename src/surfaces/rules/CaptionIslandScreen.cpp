/*
 * Turns each ScreenInfo into CaptionScreenPolicy's built-in and housing flags, asks islandIndex()
 * for the island's screen, and returns that screen.
 */
#include "surfaces/rules/CaptionIslandScreen.h"

#include "surfaces/rules/CaptionScreenPolicy.h"

namespace CaptionIslandScreen {

bool isBuiltIn(const ScreenInfo& screen)
{
    return screen.builtIn;
}

std::optional<ScreenInfo> selected(const QList<ScreenInfo>& screens)
{
    QList<CaptionScreenPolicy::Display> displays;
    for (const ScreenInfo& screen : screens) {
        const bool builtIn = isBuiltIn(screen);
        // The built-in flag is passed in, so a top inset counts as a housing only on a built-in
        // screen.
        displays.append({builtIn, CaptionScreenPolicy::hasNotch(screen.auxiliaryTopLeftArea,
                                                                screen.auxiliaryTopRightArea, builtIn,
                                                                screen.topInset)});
    }
    const std::optional<int> index = CaptionScreenPolicy::islandIndex(displays);
    if (!index)
        return std::nullopt;
    // islandIndex() returns only 0 or a found position, and it returns none for an empty list, so
    // the index is always in range.
    return screens[*index];
}

} // namespace CaptionIslandScreen
