/*
 * Maps up and down to the previous or next main section, clamped at both ends; left and right give
 * no target.
 */
#include "mainwindow/sidebar/SidebarArrowRule.h"

#include <algorithm>

std::optional<MainSection> sidebarArrowTarget(SidebarArrow key, std::optional<MainSection> focused,
                                              std::optional<MainSection> selection)
{
    if (key == SidebarArrow::left || key == SidebarArrow::right)
        return std::nullopt;
    const std::optional<MainSection> from = focused ? focused : selection;
    // With nothing focused or selected, the walk starts at index 0.
    const int current = from ? mainSectionIndex(*from) : 0;
    const int last = int(allMainSections.size()) - 1;
    // At the first section, up stays at 0; at the last, down stays at last.
    const int next = std::clamp(key == SidebarArrow::up ? current - 1 : current + 1, 0, last);
    return allMainSections[size_t(next)];
}
