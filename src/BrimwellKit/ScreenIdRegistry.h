#pragma once
// Numbers screen names for the life of the process: the first name seen gets 1,
// the next 2, and a name seen again keeps its number, so a screen that goes away
// and comes back is recognised. An empty name has no number.
#include <QString>

#include <optional>

namespace ScreenIdRegistry {

std::optional<int> idFor(const QString& name);

} // namespace ScreenIdRegistry
