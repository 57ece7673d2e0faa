/*
 * Tests a bounded queue that, once full, evicts its oldest item on each push and hands that item
 * back from push. A table of cases pushes a sequence, collects every evicted item and then pops
 * the rest to check order, sizes and the drop count. A second test stores move-only items to show
 * an evicted item comes back whole, and checks that clear empties the queue without touching the
 * drop counter.
 */
#include "foundation/DropOldestQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

TEST(DropOldestQueue, KeepsTheNewestItemsInOrderAndHandsBackEachEvictedOne)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        std::vector<int> pushed;
        std::vector<int> evicted; // in the order the pushes handed them back
        std::vector<int> kept;    // popped, oldest first
    };
    const std::vector<Case> cases = {
        {"empty", 3, {}, {}, {}},
        {"below capacity", 3, {1, 2}, {}, {1, 2}},
        {"exactly full", 3, {1, 2, 3}, {}, {1, 2, 3}},
        {"one over", 3, {1, 2, 3, 4}, {1}, {2, 3, 4}},
        {"far over", 2, {1, 2, 3, 4, 5}, {1, 2, 3}, {4, 5}},
        {"capacity one", 1, {7, 8, 9}, {7, 8}, {9}},
        {"capacity zero holds one", 0, {7, 8}, {7}, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropOldestQueue<int> queue(c.capacity);
        std::vector<int> evicted;
        for (int item : c.pushed) {
            // push returns an optional that holds the evicted item, or is empty when there was
            // still room.
            if (auto old = queue.push(item))
                evicted.push_back(*old);
            // In the "capacity zero holds one" case the queue keeps one item, so this check
            // expects capacity() to report at least one for a queue built with zero.
            EXPECT_LE(queue.size(), queue.capacity());
        }
        EXPECT_EQ(evicted, c.evicted);
        // The drop count matches the evictions. For "far over", five pushes into capacity 2 evict
        // 1, 2 and 3, so three are dropped.
        EXPECT_EQ(queue.dropped(), c.evicted.size());
        EXPECT_EQ(queue.size(), c.kept.size());
        std::vector<int> kept;
        while (auto item = queue.pop())
            kept.push_back(*item);
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(queue.empty());
        // Popping an empty queue gives nullopt rather than failing.
        EXPECT_EQ(queue.pop(), std::nullopt);
    }
}

TEST(DropOldestQueue, HoldsMoveOnlyItemsAndCountsDropsAcrossClear)
{
    DropOldestQueue<std::unique_ptr<int>> queue(2);
    // Both pushes fit in capacity 2, so neither evicts anything and the returned optional is
    // empty.
    EXPECT_FALSE(queue.push(std::make_unique<int>(1)));
    EXPECT_FALSE(queue.push(std::make_unique<int>(2)));
    auto evicted = queue.push(std::make_unique<int>(3));
    ASSERT_TRUE(evicted && *evicted);
    EXPECT_EQ(**evicted, 1) << "the evicted item comes back whole, to be reused";

    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.dropped(), 1u) << "clearing is no drop, and forgets none";
    EXPECT_FALSE(queue.push(std::make_unique<int>(4)));
    auto item = queue.pop();
    ASSERT_TRUE(item && *item);
    EXPECT_EQ(**item, 4);
}

} // namespace
