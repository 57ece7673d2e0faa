#pragma once
// How long the final save may wait for the closing translations.
//
// Without a deadline it waits at most `limit`. When the end of the session
// must be written by a deadline (a shutdown, a log-out: whoever waits for us
// stops waiting then), the wait also leaves `margin` before the deadline for
// the save itself; a deadline that is nearer than the margin, or passed, means
// no wait at all. Pure rule.
#include <chrono>
#include <optional>

struct ClosingWaitBound {
    // `timeLeft`: the time from the start of the wait to the deadline (negative
    // once it has passed); none when there is no deadline.
    static std::chrono::milliseconds of(std::chrono::milliseconds limit,
                                        std::optional<std::chrono::milliseconds> timeLeft,
                                        std::chrono::milliseconds margin);
};
