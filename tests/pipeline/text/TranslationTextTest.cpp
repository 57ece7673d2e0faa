/*
 * Checks the TranslationText helpers. It covers which short replies count as acknowledgements and
 * when one repeats another, and how far a prefix may reach when measured in UTF-16 units without
 * splitting a character cluster. It also covers how text is cut into pieces of at most partLimit
 * units, and the cap set on a translation's length. The piece tests rebuild the input from the
 * pieces and compare the cuts with cluster offsets taken from GraphemeText, so the limit is
 * counted in units while every cut falls on a cluster boundary.
 */
#include "pipeline/text/TranslationText.h"

#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace TT = TranslationText;

namespace {

// Builds count copies of "word" joined by single spaces, so the length is 5 × count − 1 units;
// words(80) is 399.
QString words(int count)
{
    return QStringList(count, u"word"_s).join(u' ');
}

// Every piece fits the limit, no surrogate pair is split, and the pieces put
// back together give the input.
void expectSoundParts(const QString& text, const QStringList& pieces)
{
    QString joined;
    for (const QString& piece : pieces) {
        SCOPED_TRACE(piece.toStdString());
        EXPECT_FALSE(piece.isEmpty());
        EXPECT_LE(piece.size(), TT::partLimit);
        // A piece that starts with a low surrogate or ends with a high one would mean a pair was
        // split at a cut.
        EXPECT_FALSE(piece.front().isLowSurrogate());
        EXPECT_FALSE(piece.back().isHighSurrogate());
        joined += piece;
    }
    // Checked after the loop, this also catches a dropped or duplicated piece, since the
    // concatenation must equal the input exactly.
    EXPECT_EQ(joined, text);
}

} // namespace

TEST(TranslationText, AcknowledgementWords)
{
    // The table below exercises only some of these entries.
    EXPECT_EQ(TT::acknowledgementWords().size(), 12);
    const struct {
        QString text;
        std::optional<QString> word;
    } cases[] = {
        {u"Yes."_s, u"yes"_s},
        {u"Yes, yes!"_s, u"yes"_s},
        {u"OK ok"_s, u"ok"_s},
        {u"好的。"_s, u"好的"_s},
        {u"はい、はい"_s, u"はい"_s},
        {u"Yep — yep"_s, u"yep"_s},
        {u"  Okay…\n"_s, u"okay"_s},
        {u"네"_s, u"네"_s},
        {u"嗯，嗯。"_s, u"嗯"_s},
        {u"YEAH"_s, u"yeah"_s},
        {u"yes ok"_s, std::nullopt},
        {u"Yes?"_s, std::nullopt},
        {u"好？"_s, std::nullopt},
        {u"好 的"_s, std::nullopt},
        {u"嗯嗯"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"..."_s, std::nullopt},
        {u"yes sir"_s, std::nullopt},
        {u"yess"_s, std::nullopt},
        {u"yes 👍"_s, std::nullopt},
    };
    // Accepted inputs repeat a single word and ignore case, surrounding whitespace and punctuation
    // such as ".", "…", "，" and the dash; the word comes back lowercased. Two different words, a
    // question mark, a word glued to itself with no separator ("嗯嗯"), an extra word, a misspelling
    // or an emoji give nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TT::acknowledgement(c.text), c.word);
    }
}

TEST(TranslationText, RepeatedAcknowledgementWithinFourSeconds)
{
    // The gap bound is inclusive: 0.0 and 4.0 count, while 4.01, a negative gap and NaN do not.
    // Both texts must be acknowledgements of the same word, so "Yes." matches "yes" while "ok",
    // "Yes?" and "yes please" do not.
    EXPECT_TRUE(TT::repeatedAcknowledgement(u"Yes."_s, u"yes"_s, 4.0));
    EXPECT_TRUE(TT::repeatedAcknowledgement(u"好的"_s, u"好的。"_s, 0.0));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"Yes."_s, u"yes"_s, 4.01));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"Yes."_s, u"yes"_s, -0.1));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"Yes."_s, u"yes"_s, std::nan("")));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"Yes."_s, u"ok"_s, 1.0));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"Yes?"_s, u"yes"_s, 1.0));
    EXPECT_FALSE(TT::repeatedAcknowledgement(u"yes"_s, u"yes please"_s, 1.0));
}

TEST(TranslationText, PrefixEndCountsUnitsAndPrefersWhitespace)
{
    const GraphemeText hello(u"hello world"_s);
    const GraphemeText thumbs(u"👍🏽👍🏽 ok"_s); // each thumb is one character of 4 units
    // The start and the returned end are cluster indexes, while the limit is in UTF-16 units.
    const struct {
        const char* label;
        const GraphemeText& text;
        qsizetype start;
        qsizetype limit;
        qsizetype end;
    } cases[] = {
        {"whole text fits", hello, 0, 160, 11},
        {"back to just after the space", hello, 0, 8, 6},
        {"hard cut inside a word", hello, 0, 3, 3},
        {"from the middle", hello, 6, 3, 9},
        {"from the middle to the end", hello, 6, 5, 11},
        {"start at the end", hello, 11, 160, 11},
        {"start beyond the end", hello, 40, 160, 40},
        {"negative start counts from 0", hello, -3, 8, 6},
        {"a character weighs its whole cluster", thumbs, 0, 7, 1},
        {"exactly two clusters", thumbs, 0, 8, 2},
        {"first character wider than the limit", thumbs, 0, 3, 0},
        {"whitespace inside the limit", thumbs, 0, 10, 3},
    };
    // For "hello world" from 0 with limit 8, the first 8 units end inside "world", so the end
    // falls back to 6, just after the space; with limit 3 there is no space to fall back to and
    // the cut is hard at 3. For the thumbs text, limit 10 reaches the "o" (4+4+1+1 units), so the
    // end backs off to 3, after the space.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TT::prefixEnd(c.text, c.start, c.limit), c.end);
    }
}

TEST(TranslationText, PartsOfWordsAndBlankText)
{
    const QString text = words(80); // 399 characters
    const QStringList pieces = TT::parts(text);
    // Each 160-unit piece is 32 groups of "word ", ending just after a space; 399 − 320 leaves 79
    // units for the last piece.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 160);
    EXPECT_EQ(pieces[1].size(), 160);
    EXPECT_EQ(pieces[2].size(), 79);
    expectSoundParts(text, pieces);
    // context gives the last piece of the text.
    EXPECT_EQ(TT::context(text), pieces[2]);

    // Empty and whitespace-only input yields no pieces, and context then yields an empty string.
    EXPECT_TRUE(TT::parts(QString()).isEmpty());
    EXPECT_TRUE(TT::parts(u" \n\t \r\n  "_s).isEmpty());
    EXPECT_EQ(TT::context(QString()), QString());
    EXPECT_EQ(TT::context(u"   "_s), QString());

    // A blank piece in the middle is dropped; the kept ones stay untrimmed.
    const QString padded = QString(200, u' ') + u"word"_s;
    // The 204 units split into 160 spaces, which are dropped, and 40 spaces plus "word".
    EXPECT_EQ(TT::parts(padded), QStringList{QString(40, u' ') + u"word"_s});
}

TEST(TranslationText, PartsNeverSplitCharactersOrSurrogatePairs)
{
    const QString family = u"👨‍👩‍👧‍👦"_s; // 11 units
    // Each text is long enough to need several pieces and is built from wide clusters: CJK text,
    // skin-tone emoji, a joined family emoji, flag pairs, combining accents, and surrogate-pair
    // emoji between plain words.
    const QString cases[] = {
        QStringList(40, u"今天的会议"_s).join(QString()),
        QStringList(60, u"👍🏽"_s).join(u' '),
        QStringList(20, family).join(QString()),
        QStringList(90, u"🇯🇵"_s).join(QString()),
        QStringList(70, u"re\u0301sume\u0301"_s).join(u' '),
        words(7) + QStringList(50, u"😀"_s).join(QString()) + words(40),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        const QStringList pieces = TT::parts(text);
        ASSERT_GT(pieces.size(), 1);
        expectSoundParts(text, pieces);
        // Every piece ends on a character boundary of the input.
        const GraphemeText whole(text);
        // Holds the UTF-16 offset of every cluster boundary, including the end at index size();
        // each running total of piece lengths must be one of them.
        QSet<qsizetype> bounds;
        for (qsizetype i = 0; i <= whole.size(); ++i)
            bounds.insert(whole.unitOffset(i));
        qsizetype end = 0;
        for (const QString& piece : pieces)
            EXPECT_TRUE(bounds.contains(end += piece.size()));
    }
    // The family emoji stays whole: 14 of them (154 units) fill the first piece.
    EXPECT_EQ(TT::parts(QStringList(20, family).join(QString())).first(), QStringList(14, family).join(QString()));
}

// When a single cluster is wider than the limit, parts cuts it between code points, and still
// never inside a surrogate pair.
TEST(TranslationText, PartsCutACharacterWiderThanTheLimitBetweenCodePoints)
{
    // One cluster of 201 units: a base letter and 100 astral combining marks.
    QString zalgo = u"a"_s;
    for (int i = 0; i < 100; ++i)
        zalgo += QString::fromUcs4(U"\U0001D167", 1);
    ASSERT_EQ(GraphemeText(zalgo).size(), 1);
    const QStringList pieces = TT::parts(zalgo + u" end"_s);
    expectSoundParts(zalgo + u" end"_s, pieces);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), 159); // a + 79 marks; one more would exceed 160
    // The remaining 21 marks take 42 units, followed by the four units of " end".
    EXPECT_EQ(pieces[1].size(), 42 + 4);
}

TEST(TranslationText, TranslationCapIsAMultipleOfTheSourceWithAFloor)
{
    struct Row {
        qsizetype source;
        qsizetype cap;
    };
    // Read from the rows, the cap is 8 times the source length with a floor of 2000. They meet at
    // 250 × 8 = 2000; 251 gives 2008; partLimit (160) gives 1280, so the floor applies; 640 gives
    // 5120; zero and negative sizes get the floor.
    const Row rows[] = {
        {-5, 2000},   // no source at all
        {0, 2000},
        {3, 2000},    // "Yes" may still come back as a sentence
        {250, 2000},  // where the multiple meets the floor
        {251, 2008},
        {TT::partLimit, 2000},
        {4 * TT::partLimit, 5120},
        {10000, 80000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TT::translationCap(row.source), row.cap) << row.source;
}
