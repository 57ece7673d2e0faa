/*
 * Tests PendingTextClock, which keeps a pending text with one time per character in observed.
 * update stamps only the characters after the part that matches the previous text canonically, and
 * moves changedAt only when something differs. consume drops characters from the front along with
 * their times, and an empty update clears everything.
 */
#include "pipeline/text/PendingTextClock.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
GraphemeText gt(const QString& s)
{
    return GraphemeText(s);
}

// changedAt is tested as a boolean, so an empty clock has no change time at all.
void expectEmpty(const PendingTextClock& clock)
{
    EXPECT_TRUE(clock.characters.isEmpty());
    EXPECT_TRUE(clock.observed.empty());
    EXPECT_FALSE(clock.changedAt);
}
} // namespace

TEST(PendingTextClock, StampsNewCharactersAndKeepsTheCommonPrefix)
{
    PendingTextClock clock;
    clock.update(gt(u"abc"_s), 1);
    EXPECT_EQ(clock.observed, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(clock.changedAt, 1.0);

    // "ab" matches, so its two times stay 1 and only the changed third character takes 2.
    clock.update(gt(u"abd"_s), 2);
    EXPECT_EQ(clock.observed, (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(clock.changedAt, 2.0);

    clock.update(gt(u"abd"_s), 3); // unchanged: not even the change time moves
    EXPECT_EQ(clock.observed, (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(clock.changedAt, 2.0);

    clock.consume(2);
    EXPECT_EQ(clock.characters.string(), u"d"_s);
    EXPECT_EQ(clock.observed, (std::vector<double>{2}));
    EXPECT_EQ(clock.changedAt, 2.0);

    clock.consume(-1);
    EXPECT_EQ(clock.characters.string(), u"d"_s);
    // Consuming more than is held empties the clock, change time included.
    clock.consume(10);
    expectEmpty(clock);
}

TEST(PendingTextClock, EmptyTextClearsEverything)
{
    PendingTextClock clock;
    clock.update(gt(u"hello"_s), 5);
    clock.update(GraphemeText(), 6);
    expectEmpty(clock);
}

TEST(PendingTextClock, CountsCharactersAndComparesCanonically)
{
    PendingTextClock clock;
    clock.update(gt(u"ok 👍🏽 caf\u00e9"_s), 1);
    EXPECT_EQ(clock.observed.size(), 9u);

    // The same text in decomposed form is no change.
    clock.update(gt(u"ok 👍🏽 cafe\u0301"_s), 2);
    EXPECT_EQ(clock.changedAt, 1.0);

    // A skin tone added to the emoji changes that character and what follows.
    clock.update(gt(u"ok 👍🏿 café!"_s), 3);
    // "ok" and the space keep 1, and the seven characters from the emoji on take 3.
    EXPECT_EQ(clock.observed, (std::vector<double>{1, 1, 1, 3, 3, 3, 3, 3, 3, 3}));

    clock.consume(3);
    EXPECT_EQ(clock.characters.at(0), u"👍🏿"_s);
}

TEST(PendingTextClock, FirstNonWhitespaceSeen)
{
    PendingTextClock clock;
    EXPECT_FALSE(clock.firstNonWhitespaceSeen());
    clock.update(gt(u"  "_s), 1);
    EXPECT_FALSE(clock.firstNonWhitespaceSeen());
    // The two spaces match the previous text and keep time 1, so the first non-whitespace
    // character "s" carries the new time 4.
    clock.update(gt(u"  so"_s), 4);
    EXPECT_EQ(clock.firstNonWhitespaceSeen(), 4.0);
}
