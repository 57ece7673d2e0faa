/*
 * Picks the screen id to keep: current 3 with {1, 2} listed and fallback 2 gives 2; fallback 5
 * would give 1.
 */
#include "BrimwellKit/ScreenRetentionPolicy.h"

namespace ScreenRetentionPolicy {

std::optional<int> targetID(std::optional<int> currentID, const QList<int>& availableIDs, std::optional<int> fallbackID)
{
    if (currentID && availableIDs.contains(*currentID))
        return currentID;
    if (fallbackID && availableIDs.contains(*fallbackID))
        return fallbackID;
    if (!availableIDs.isEmpty())
        return availableIDs.first();
    return std::nullopt;
}

} // namespace ScreenRetentionPolicy
