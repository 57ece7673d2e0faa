#pragma once
// How the arrow keys move through the sidebar's pages: from the focused row,
// else from the selected page, else from the first page; Up and Down step one
// page and stop at the ends (no wrap-around); Left and Right do nothing.
#include "foundation/MainSection.h"

#include <optional>

enum class SidebarArrow { up, down, left, right };

// The page that becomes both selected and focused, or none when the key does nothing.
std::optional<MainSection> sidebarArrowTarget(SidebarArrow key, std::optional<MainSection> focused,
                                              std::optional<MainSection> selection);
