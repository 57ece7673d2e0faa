/*
 * Checks TranslationRetryQueue, whose pending list holds ids oldest first. takeRecent removes and
 * returns the newest ids, requeue and enqueue append ids not already present, and remove drops the
 * listed ids while ignoring absent ones.
 */
#include "pipeline/translation/TranslationRetryQueue.h"

#include <gtest/gtest.h>

namespace {
const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid(),
            e = QUuid::createUuid(), x = QUuid::createUuid(), z = QUuid::createUuid();

TranslationRetryQueue queue(QList<QUuid> ids)
{
    return TranslationRetryQueue{std::move(ids)};
}
} // namespace

TEST(TranslationRetryQueue, TakeRecentReturnsTheNewestOldestFirst)
{
    const struct {
        const char* label;
        QList<QUuid> before;
        qsizetype limit;
        QList<QUuid> taken;
        QList<QUuid> left;
    } cases[] = {
        {"newest two", {a, b, c, d, e}, 2, {d, e}, {a, b, c}},
        {"limit beyond the size", {a, b, c}, 10, {a, b, c}, {}},
        {"limit 0", {a, b, c}, 0, {}, {a, b, c}},
        {"negative limit", {a, b}, -1, {}, {a, b}},
        {"empty queue", {}, 3, {}, {}},
    };
    // takeRecent(2) on a…e returns d and e in their pending order and leaves a, b, c. A limit of
    // zero or below takes nothing, and a limit past the size takes everything.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.label);
        TranslationRetryQueue q = queue(t.before);
        EXPECT_EQ(q.takeRecent(t.limit), t.taken);
        EXPECT_EQ(q.pending, t.left);
    }
}

TEST(TranslationRetryQueue, RequeueRemoveAndEnqueueKeepOrderWithoutDuplicates)
{
    TranslationRetryQueue q = queue({a, c});
    q.requeue({c, x});
    EXPECT_EQ(q.pending, (QList<QUuid>{a, c, x}));

    q = queue({a, b, c});
    q.remove({b, z});
    EXPECT_EQ(q.pending, (QList<QUuid>{a, c}));

    q.enqueue(a);
    q.enqueue(d);
    EXPECT_EQ(q.pending, (QList<QUuid>{a, c, d}));

    // Taking the newest and putting back the ones not started restores the order.
    const QList<QUuid> taken = q.takeRecent(2);
    // takeRecent(2) on a, c, d returns c, d and leaves a; putting back only d gives a, d, so
    // requeued ids go after those that stayed.
    q.requeue(taken.mid(1));
    EXPECT_EQ(q.pending, (QList<QUuid>{a, d}));
}
