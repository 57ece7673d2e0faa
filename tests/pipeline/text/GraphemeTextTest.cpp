#include "pipeline/text/GraphemeText.h"

#include <gtest/gtest.h>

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
