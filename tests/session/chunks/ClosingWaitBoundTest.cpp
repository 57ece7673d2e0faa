// How long the final save waits for the closing translations, with and
// without a deadline for the end of the session.
#include "session/chunks/ClosingWaitBound.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

TEST(ClosingWaitBound, LeavesTheSaveItsMarginBeforeADeadline)
{
    struct Case {
        const char* what;
        std::optional<std::chrono::milliseconds> timeLeft;
        std::chrono::milliseconds expected;
    };
    const std::chrono::milliseconds limit = 10s;
    const std::chrono::milliseconds margin = 1s;
    const Case cases[] = {
        {"no deadline", std::nullopt, 10s},
        {"deadline far off", 60s, 10s},
        {"deadline just past the limit and the margin", 11s, 10s},
        {"logind's default delay", 5s, 4s},
        {"deadline near", 1500ms, 500ms},
        {"deadline within the margin", 800ms, 0ms},
        {"deadline now", 0ms, 0ms},
        {"deadline passed", -2s, 0ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosingWaitBound::of(limit, c.timeLeft, margin), c.expected) << c.what;
}
