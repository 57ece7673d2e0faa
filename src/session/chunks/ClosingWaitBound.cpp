/*
 * Computes the closing wait: the limit without a deadline, otherwise the time left less the
 * margin, clamped between zero and the limit (10000, 3000, 1000 gives 2000).
 */
#include "session/chunks/ClosingWaitBound.h"

#include <algorithm>

std::chrono::milliseconds ClosingWaitBound::of(std::chrono::milliseconds limit,
                                               std::optional<std::chrono::milliseconds> timeLeft,
                                               std::chrono::milliseconds margin)
{
    const std::chrono::milliseconds none{0};
    if (!timeLeft)
        return std::max(limit, none);
    return std::clamp(*timeLeft - margin, none, std::max(limit, none));
}
