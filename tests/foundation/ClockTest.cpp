/*
 * Checks FakeClock. Coroutines sleeping through sleepFor wake in deadline order as advance moves
 * time forward, and now() moves together with uptime.
 */
#include "support/FakeClock.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

TEST(FakeClock, SleepersResumeInDeadlineOrderWhenTimeAdvances)
{
    FakeClock clock;
    std::vector<int> woke;
    auto sleeper = [&](int id, std::chrono::milliseconds d) -> QCoro::Task<> {
        co_await clock.sleepFor(d);
        woke.push_back(id);
    };
    auto a = sleeper(1, 300ms);
    auto b = sleeper(2, 100ms);
    auto c = sleeper(3, 100ms);
    EXPECT_EQ(clock.sleepers(), 3);
    clock.advance(0.099);
    EXPECT_TRUE(woke.empty());
    clock.advance(0.001);
    // Sleepers 2 and 3 share the 100 ms deadline and wake in the order they slept.
    EXPECT_EQ(woke, (std::vector<int>{2, 3}));
    clock.advance(1.0);
    EXPECT_EQ(woke, (std::vector<int>{2, 3, 1}));
    // Uptime starts at 1000 s, so advances totalling 1.1 s give 1001.1.
    EXPECT_DOUBLE_EQ(clock.uptime(), 1001.1);
}

TEST(FakeClock, WallClockFollowsUptime)
{
    FakeClock clock;
    const QDateTime start = clock.now();
    clock.advance(2.5);
    EXPECT_EQ(start.msecsTo(clock.now()), 2500);
}
