#pragma once
// Which screen a presenter keeps after a display change.
#include <QList>

#include <optional>

namespace ScreenRetentionPolicy {

// The current screen while it is listed; else the fallback when listed; else the
// first listed; none for an empty list.
std::optional<int> targetID(std::optional<int> currentID, const QList<int>& availableIDs, std::optional<int> fallbackID);

} // namespace ScreenRetentionPolicy
