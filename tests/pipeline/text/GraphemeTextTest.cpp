#include "pipeline/text/GraphemeText.h"

#include <gtest/gtest.h>

#include <QList>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

TEST(GraphemeText, CountsUserPerceivedCharacters)
{
    const struct {
        QString text;
        qsizetype characters;
    } cases[] = {
        {QString(), 0},
        {u"hello"_s, 5},
        {u"今天开会"_s, 4},
        {u"e\u0301"_s, 1},                      // combining acute
        {u"👨‍👩‍👧‍👦"_s, 1},                    // ZWJ family
        {u"👍🏽"_s, 1},                         // skin tone
        {u"🇯🇵🇺🇸🇩🇪"_s, 3},                   // flags pair their regional indicators
        {u"1️⃣"_s, 1},                          // keycap
        {u"a\r\nb"_s, 3},                       // CR LF is one character
        {u"한국어"_s, 3},
        {u"\u1112\u1161\u11AB"_s, 1},           // conjoining jamo form one syllable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const GraphemeText g(c.text);
        EXPECT_EQ(g.size(), c.characters);
        EXPECT_EQ(g.unitOffset(g.size()), c.text.size());
        EXPECT_EQ(g.view(0, g.size()), c.text);
    }
}

TEST(GraphemeText, SlicesByCharacter)
{
    const GraphemeText g(u"a👍🏽b\u0301c🇯🇵"_s);
    ASSERT_EQ(g.size(), 5);
    EXPECT_EQ(g.at(1), u"👍🏽"_s);
    EXPECT_EQ(g.at(2), u"b\u0301"_s);
    EXPECT_EQ(g.view(1, 3), u"👍🏽b\u0301"_s);
    EXPECT_EQ(g.view(-4, 2), u"a👍🏽"_s);
    EXPECT_EQ(g.view(3, 99), u"c🇯🇵"_s);
    EXPECT_TRUE(g.view(4, 2).isEmpty());
    EXPECT_EQ(g.unitLength(1), 4);

    const GraphemeText tail = g.slice(2);
    EXPECT_EQ(tail.size(), 3);
    EXPECT_EQ(tail.string(), u"b\u0301c🇯🇵"_s);
    EXPECT_EQ(tail.at(2), u"🇯🇵"_s);
    EXPECT_EQ(tail.unitOffset(1), 2);
    EXPECT_EQ(tail.unitOffset(3), 7);
    EXPECT_EQ(tail.firstScalar(2), U'\U0001F1EF');
    EXPECT_TRUE(g.slice(5).isEmpty());
    const GraphemeText inner = tail.slice(1, 2);
    EXPECT_EQ(inner.string(), u"c"_s);
    EXPECT_TRUE(inner.isLetter(0));
    EXPECT_EQ(g.slice(0, 5).string(), g.string());
}

TEST(GraphemeText, ClassifiesByFirstCodePoint)
{
    const GraphemeText g(u"A7 。,\u00e9\u0301😀\t٣"_s);
    //                     0 1 2 3 4 5       6  7  8
    EXPECT_TRUE(g.isLetter(0));
    EXPECT_TRUE(g.isNumber(1));
    EXPECT_TRUE(g.isWhitespace(2));
    EXPECT_TRUE(g.isPunctuation(3));
    EXPECT_TRUE(g.isPunctuation(4));
    EXPECT_TRUE(g.isLetter(5));
    EXPECT_FALSE(g.isLetterOrNumber(6));
    EXPECT_FALSE(g.isPunctuation(6));
    EXPECT_TRUE(g.isWhitespace(7));
    EXPECT_TRUE(g.isNumber(8)); // Arabic-Indic three
    EXPECT_TRUE(g.isAscii(0));
    EXPECT_FALSE(g.isAscii(3));
    EXPECT_TRUE(GraphemeText(u"\r\n"_s).isAscii(0));
    EXPECT_TRUE(g.is(4, u','));
    EXPECT_FALSE(g.is(5, u'\u00e9')); // the cluster carries a further mark
}

TEST(GraphemeText, ComparesCharactersByCanonicalEquivalence)
{
    const GraphemeText composed(u"caf\u00e9 au lait"_s);
    const GraphemeText decomposed(u"cafe\u0301 au lait"_s);
    EXPECT_TRUE(composed.equivalent(decomposed));
    EXPECT_TRUE(composed.sameCharacter(3, decomposed, 3));
    EXPECT_EQ(composed.commonPrefix(GraphemeText(u"cafe\u0301 olé"_s)), 5);
    EXPECT_EQ(composed.commonPrefix(GraphemeText(u"cafe au lait"_s)), 3);
    EXPECT_FALSE(GraphemeText(u"\uAC00"_s).equivalent(GraphemeText(u"\u1100"_s)));
    EXPECT_TRUE(GraphemeText(u"\uAC00"_s).equivalent(GraphemeText(u"\u1100\u1161"_s)));
    // Identical code units up to a character that differs only by a following mark.
    EXPECT_EQ(GraphemeText(u"abce x"_s).commonPrefix(GraphemeText(u"abce\u0301 x"_s)), 3);
    EXPECT_EQ(GraphemeText(u"abc\u00e9 x"_s).commonPrefix(GraphemeText(u"abce\u0301 y"_s)), 5);
    EXPECT_EQ(GraphemeText(u"ab"_s).commonPrefix(GraphemeText(u"abc"_s)), 2);
    // Code points sharing their high surrogate: U+1F3FB joins the letter before it, U+1F300 does not.
    const GraphemeText swirl(u"a\U0001F300 x"_s);
    const GraphemeText toned(u"a\U0001F3FB x"_s);
    EXPECT_EQ(swirl.commonPrefix(toned), 0);
    EXPECT_EQ(toned.commonPrefix(swirl), 0);
    EXPECT_EQ(GraphemeText(u"今天开会了"_s).slice(2).commonPrefix(GraphemeText(u"开会吗"_s)), 2);
    // The prefix the caller vouches for is not compared again.
    EXPECT_EQ(GraphemeText(u"abcd"_s).commonPrefix(GraphemeText(u"xbcz"_s), 1), 3);
}

namespace {

// The UTF-16 offset of every character boundary, as a fresh segmentation of the
// same string would give them.
QList<qsizetype> boundaries(const GraphemeText& g)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i <= g.size(); ++i)
        out.append(g.unitOffset(i));
    return out;
}

// Code units in hex, for failure messages.
std::string hex(QStringView s)
{
    std::string out;
    for (QChar c : s)
        out += QString::number(c.unicode(), 16).toStdString() + ' ';
    return out;
}

void expectSameAsFresh(const GraphemeText& g, const QString& expected)
{
    const GraphemeText fresh(expected);
    EXPECT_EQ(g.string(), expected);
    EXPECT_EQ(g.size(), fresh.size());
    EXPECT_EQ(boundaries(g), boundaries(fresh));
}

} // namespace

TEST(GraphemeText, ReplacedTailJoinsTheCharacterBeforeIt)
{
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const struct {
        QString text;
        qsizetype keep;
        QString tail;
        qsizetype characters; // of the result
    } cases[] = {
        {u"cafe"_s, 4, u"\u0301 noir"_s, 9},                 // combining mark
        {u"cafe\u0301x"_s, 5, u"y"_s, 5},                      // the mark stays with its letter
        {u"e\u0301x"_s, 1, u"x"_s, 2},                         // the mark is replaced
        {u"hi \U0001F468"_s, 5, u"\u200D\U0001F469\u200D\U0001F467"_s, 4}, // ZWJ family
        {u"\U0001F468\u200D"_s, 3, u"\U0001F469"_s, 1},        // joiner already there
        {u"\U0001F44D"_s, 2, u"\U0001F3FD"_s, 1},              // skin tone
        {u"\U0001F1EF\U0001F1F5\U0001F1FA"_s, 6, u"\U0001F1F8"_s, 2}, // third and fourth indicators pair
        {u"\U0001F1EF"_s, 2, u"\U0001F1F5\U0001F1FA\U0001F1F8"_s, 2},
        {u"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8"_s, 2, u"\U0001F1F5"_s, 1}, // a flag loses its pair
        {u"\u1100"_s, 1, u"\u1161\u11A8"_s, 1},                // L + V + T jamo
        {u"\uAC00"_s, 1, u"\u11A8"_s, 1},                      // LV syllable + T
        {u"\uAC01"_s, 1, u"\u1161"_s, 2},                      // LVT + V does not join
        {u"a\r"_s, 2, u"\n"_s, 2},                             // CR LF
        {u"a\r\n"_s, 2, u"x"_s, 3},                            // CR LF broken up
        {u"a"_s + high, 2, low, 2},                             // the low surrogate completes a pair
        {u"a\U0001F600"_s, 2, QChar(0xDE03) + u"b"_s, 3},       // kept units end inside a pair
        {u"e"_s + QChar(0xD83C) + u"x"_s, 2, QString(QChar(0xDFFD)), 1}, // ... and the completed pair is a mark
        {u"1"_s, 1, u"\uFE0F\u20E3"_s, 1},                     // keycap
        {u"\u0600"_s, 1, u"1"_s, 1},                           // prepended sign takes what follows
        {u"x\u0E01"_s, 2, u"\u0E33"_s, 2},                     // spacing mark
        {u"中文"_s, 1, u"国\u0301"_s, 2},
        {u"abc"_s, 3, QString(), 3},
        {u"abc"_s, 0, QString(), 0},
        {QString(), 0, u"a\u0301"_s, 1},
    };
    for (const auto& c : cases) {
        const QString expected = c.text.first(c.keep) + c.tail;
        SCOPED_TRACE(expected.toStdString());
        const GraphemeText g = GraphemeText(c.text).withTail(c.keep, c.tail);
        expectSameAsFresh(g, expected);
        EXPECT_EQ(g.size(), c.characters);
    }
    // Out-of-range kept lengths are clamped.
    EXPECT_EQ(GraphemeText(u"ab"_s).withTail(9, u"c"_s).string(), u"abc"_s);
    EXPECT_EQ(GraphemeText(u"ab"_s).withTail(-1, u"c"_s).string(), u"c"_s);
}

TEST(GraphemeText, ReplacingTheTailOfASliceKeepsItsWindow)
{
    const GraphemeText whole(u"ab\U0001F1EF\U0001F1F5cd e\u0301f"_s);
    const GraphemeText middle = whole.slice(2, 5); // "🇯🇵cd"
    const GraphemeText g = middle.withTail(5, u"\u0301!"_s);
    expectSameAsFresh(g, u"\U0001F1EF\U0001F1F5c\u0301!"_s);
    EXPECT_EQ(g.slice(1).string(), u"c\u0301!"_s);
    EXPECT_EQ(whole.string(), u"ab\U0001F1EF\U0001F1F5cd e\u0301f"_s); // the source is untouched
    EXPECT_EQ(middle.string(), u"\U0001F1EF\U0001F1F5cd"_s);
}

// Revisions of a running text in many scripts: each revision keeps a random
// front (mostly long, as the committed text is) and replaces the rest. Every
// result must segment exactly as a fresh text does, and every earlier revision
// still held must keep its text while later ones reuse storage.
TEST(GraphemeText, ReplacedTailSegmentsAsAFreshText)
{
    const QString atoms[] = {
        u"a"_s, u"e"_s, u" "_s, u"."_s, u"\u0301"_s, u"\u0308"_s, u"中"_s, u"文"_s, u"。"_s,
        u"\U0001F468"_s, u"\U0001F469"_s, u"\u200D"_s, u"\U0001F3FD"_s, u"\u2764"_s, u"\uFE0F"_s,
        u"\U0001F1EF"_s, u"\U0001F1F5"_s, u"\U0001F1FA"_s, u"\u1100"_s, u"\u1161"_s, u"\u11A8"_s,
        u"\uAC00"_s, u"\uAC01"_s, u"\r"_s, u"\n"_s, QString(QChar(0xD83D)), QString(QChar(0xDE00)), u"\u0600"_s,
        u"\u0915"_s, u"\u094D"_s, u"\u0937"_s, u"1"_s, u"\u20E3"_s, u"\u0E33"_s,
    };
    constexpr int atomCount = int(std::size(atoms));
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&random](qsizetype n) { return n <= 0 ? 0 : qsizetype(random() % quint32(n)); };
        const auto randomText = [&](qsizetype atomsWanted) {
            QString s;
            for (qsizetype i = 0; i < atomsWanted; ++i)
                s += atoms[below(atomCount)];
            return s;
        };
        struct Held {
            GraphemeText text;
            QString string;
            QList<qsizetype> bounds;
        };
        std::vector<Held> held;
        GraphemeText current(randomText(below(20)));
        for (int revision = 0; revision < 40; ++revision) {
            GraphemeText source = current;
            if (!held.empty() && below(8) == 0) // revise an older text whose storage is still in use
                source = held[size_t(below(qsizetype(held.size())))].text;
            else if (below(8) == 0) // or a window of the current one
                source = current.slice(below(current.size() / 2 + 1));
            const QString old = source.string();
            qsizetype keep = below(4) == 0 ? below(old.size() + 1) : old.size() - below(std::min<qsizetype>(old.size(), 12) + 1);
            // Often the new tail starts with some of the old one, as a revised hypothesis does.
            QString tail = below(2) == 0 ? old.mid(keep, below(old.size() - keep + 1)) : QString();
            tail += randomText(below(9));
            const QString expected = old.first(keep) + tail;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " revision " << revision << ": [" << hex(old) << "] keep "
                                             << keep << " tail [" << hex(tail) << "]");
            const GraphemeText next = source.withTail(keep, tail);
            expectSameAsFresh(next, expected);
            if (::testing::Test::HasFailure())
                return;
            if (below(5) == 0)
                held.push_back({next, expected, boundaries(GraphemeText(expected))});
            if (held.size() > 3)
                held.erase(held.begin() + below(qsizetype(held.size())));
            current = next;
        }
        for (const Held& h : held) {
            EXPECT_EQ(h.text.string(), h.string);
            EXPECT_EQ(boundaries(h.text), h.bounds);
        }
    }
}

TEST(GraphemeText, RevisionsOfOneTextOnSeveralThreads)
{
    // Copies of one revision are revised on several threads at once; each thread
    // must see only its own results.
    const GraphemeText base = GraphemeText(u"the committed front "_s).withTail(20, u"and a tail"_s);
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            GraphemeText current = base;
            for (int i = 0; i < 2000; ++i) {
                const QString tail = QString::number(t) + u" 中文\U0001F1EF\U0001F1F5 "_s + QString::number(i);
                current = current.withTail(20, tail);
                if (current.string() != u"the committed front "_s + tail || current.size() != 20 + tail.size() - 3)
                    ++wrong;
                if (i % 3 == 0)
                    current = base;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(base.string(), u"the committed front and a tail"_s);
}
