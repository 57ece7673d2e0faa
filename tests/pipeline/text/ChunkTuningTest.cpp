/*
 * Checks translationCutoff and sentenceCutoff against the short, medium and long ChunkTuning
 * tables. Each CutCase gives text, graphemes already cut, age and stable seconds and the finalized
 * flag, and expects an absolute grapheme index. A result equal to the graphemes already cut, 0 at
 * the start, means no piece is ready yet. Cases sit at the exact thresholds, so a one-off change
 * in a table or a comparison shows up as a failing label.
 */
#include "pipeline/text/ChunkTuning.h"
#include "pipeline/text/TranslationText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts in the cutoff calls are graphemes, so an emoji sequence or a letter with combining marks
// is one unit, as CutsFallOnCharacterBoundaries checks.
GraphemeText gt(const char* utf8)
{
    return GraphemeText(QString::fromUtf8(utf8));
}

// Zero times gives an empty string; the separator goes only between copies, so 80 copies of "word"
// joined by spaces are 399 characters.
QString repeated(const char* utf8, int times, const char* separator = "")
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << QString::fromUtf8(utf8);
    return list.join(QString::fromUtf8(separator));
}

// Fields follow translationCutoff's parameters: done is the graphemes already cut, age and stable
// are seconds, and expected is an absolute index, not a length.
struct CutCase {
    const char* label;
    ChunkTuning tuning;
    QString text;
    qsizetype done;
    double age;
    double stable;
    bool finalized;
    qsizetype expected;
};

// EXPECT rather than ASSERT, so every case in a list runs and each failure carries its label
// through SCOPED_TRACE.
void expectCuts(const std::vector<CutCase>& cases)
{
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(translationCutoff(GraphemeText(c.text), c.done, c.tuning, c.age, c.stable, c.finalized),
                  c.expected);
    }
}

// The numbers in the names are the character counts, which place each text just below or above a
// table's forced step or window: 92 is below the long step, 127 above it.
const QString kItems61 = QStringLiteral("and then we basically went through all of the remaining items");
const QString kAgenda92 = QStringLiteral(
    "and then we basically went through all of the remaining items on the agenda without stopping");
const QString kBudget127 = QStringLiteral(
    "so we started with the budget review and then moved on to the hiring plan for next quarter and "
    "after that the team talked about");

} // namespace

// Preset names match exactly: an empty name, a differently cased "Short" and the unknown "large"
// all get the medium table.
TEST(ChunkTuning, PresetsSelectTheirTablesAndEverythingElseIsMedium)
{
    const ChunkTuning s = ChunkTuning::preset(u"short");
    EXPECT_EQ(s, (ChunkTuning{20, 8, 12, 6, 24, 32, 1.2, 0, 0}));
    const ChunkTuning l = ChunkTuning::preset(u"long");
    EXPECT_EQ(l, (ChunkTuning{70, 36, 40, 20, 56, 96, 2.0, 14, 36}));
    for (const auto* other : {u"medium", u"", u"Short", u"large"})
        EXPECT_EQ(ChunkTuning::preset(other), (ChunkTuning{30, 14, 18, 9, 32, 48, 1.3, 6, 14}));

    // Short and medium both flush after 2.0 s stable, long after 2.7 s, and all three after 4.0 s
    // of age.
    EXPECT_DOUBLE_EQ(s.flushStableSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(ChunkTuning::mediumChunks().flushStableSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(l.flushStableSeconds(), 2.7);
    for (const ChunkTuning& t : {s, ChunkTuning::mediumChunks(), l})
        EXPECT_DOUBLE_EQ(t.flushAgeSeconds(), 4.0);
}

// The script is judged by comparing CJK characters (including kana, hangul and half-width
// katakana) with Latin letters, a tie counting as spaceless; digits, punctuation, emoji and
// full-width Latin count for neither side, so text with neither is spaced.
TEST(ChunkTuning, SpacelessScriptDetection)
{
    const struct {
        const char* text;
        bool spaceless;
    } cases[] = {
        {"", false},
        {"hello there", false},
        {"你好世界", true},
        {"今日はいい天気", true},
        {"안녕하세요", true},
        {"ｱｲｳｴｵ", true},    // half-width katakana
        {"ab你好", true},     // a tie counts as spaceless
        {"abc你好", false},
        {"Zoom 会议开始了", true}, // 5 CJK against 4 Latin letters
        {"123 !! …", false},  // neither letters nor CJK
        {"👨‍👩‍👧 🇯🇵", false},
        {"Ｈｅｌｌｏ", false}, // full-width Latin is neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isSpacelessScript(QString::fromUtf8(c.text)), c.spaceless);
    }
}

// "Hello world." is 12 characters, so the cut at 12 falls right after the full stop and the space
// starts the next piece. A full stop before a digit and an ellipsis followed by a letter are no
// boundary, and a closing quote after the stop is taken into the piece.
TEST(ChunkTuning, WorkedCasesWithTheMediumTable)
{
    const ChunkTuning m = ChunkTuning::mediumChunks();
    const ChunkTuning s = ChunkTuning::shortChunks();
    expectCuts({
        {"space after full stop begins the next piece", m, u"Hello world. How are"_s, 0, 0.5, 0.1, false, 12},
        {"short sentence at the end waits", m, u"Hello world."_s, 0, 0.5, 0.1, false, 0},
        {"age reached settle time", m, u"Hello world."_s, 0, 1.3, 0.1, false, 12},
        {"short table never waits", s, u"Hello world."_s, 0, 0, 0, false, 12},
        {"clause through comma and space", m, u"We looked at the numbers, and the results were mixed"_s, 0, 0.5,
         0.1, false, 26},
        {"CJK sentence end", m, QString::fromUtf8("今天我们讨论一下这个项目的进度。然后"), 0, 0.5, 0.1, false, 16},
        {"spaceless forced step", m, repeated("字", 39), 0, 0.5, 0.1, false, 32},
        {"spaced forced step after last space in window", m, kAgenda92, 0, 0.5, 0.1, false, 62},
        {"flush by age", m, kItems61, 0, 5.0, 2.5, false, 61},
        {"flush when finalized", m, kItems61, 0, 1.0, 2.5, true, 61},
        {"not stable long enough: forced step", m, kItems61, 0, 1.0, 1.9, true, 56},
        {"full stop before a digit", m, u"The price is 3.14 and rising"_s, 0, 0.5, 0.1, false, 0},
        {"closer after full stop is skipped", m, u"He said 'stop.' Then left"_s, 0, 0.5, 0.1, false, 15},
        {"ellipsis then space", m, QString::fromUtf8("Wait… what"), 0, 0.5, 0.1, false, 5},
        {"ellipsis then ASCII letter", m, QString::fromUtf8("Wait…what"), 0, 0.5, 0.1, false, 0},
        {"no rule applies", m, u"ok"_s, 0, 0, 0, false, 0},
        {"flush of a short word", m, u"ok"_s, 0, 4.0, 2.0, false, 2},
        {"only whitespace", m, u"   \t  "_s, 0, 9, 9, true, 0},
        {"only punctuation after the cut", m, u"Hello. ... !"_s, 6, 9, 9, true, 6},
    });
}

// A sentence end that leaves at most a trailing space is held until the age reaches the table's
// settle time: 1.3 s for medium, 2.0 s for long, where the 31-character greeting is also below the
// long minimum of 36.
TEST(ChunkTuning, SettleWaitAppliesToPiecesReachingTheEndOrOneShortOfIt)
{
    const ChunkTuning m = ChunkTuning::mediumChunks();
    const ChunkTuning l = ChunkTuning::longChunks();
    const QString greeting = u"Hello there, how are you today."_s; // 31 < 36
    expectCuts({
        {"trailing space is one short of the end", m, u"Hello world. "_s, 0, 0.5, 0.1, false, 0},
        {"more text after the space: no wait", m, u"Hello world. Hi"_s, 0, 0.5, 0.1, false, 12},
        {"long: waits below settle", l, greeting, 0, 1.99, 0.1, false, 0},
        {"long: settles at 2.0", l, greeting, 0, 2.0, 0.1, false, 31},
        {"spaceless minimum 6", m, QString::fromUtf8("好的。"), 0, 0.5, 0.1, false, 0},
        {"spaceless after settle", m, QString::fromUtf8("好的。"), 0, 1.3, 0.1, false, 3},
    });
}

// A clause cut at ", " needs a piece long enough for the table: "Yes," is too short for short, and
// for long the "Well," clause is skipped and the forced step cuts at 112 instead. A comma inside
// digits, without a space after it, is no clause.
TEST(ChunkTuning, ClauseRulesPerPreset)
{
    const QString japanese = QString::fromUtf8("私たちは昨日の会議について、新しい計画を詳しく話し合いました");
    const QString shortClause = u"Yes, we can start the call now"_s; // ", " piece is 5 long
    expectCuts({
        {"short: Latin clause", ChunkTuning::shortChunks(), shortClause, 0, 0.5, 0.1, false, 0},
        {"short: Latin clause long enough", ChunkTuning::shortChunks(),
         u"Before we start the call, let me share"_s, 0, 0.5, 0.1, false, 26},
        {"medium: Japanese clause mark", ChunkTuning::mediumChunks(), japanese, 0, 0.5, 0.1, false, 14},
        {"short: Japanese clause mark", ChunkTuning::shortChunks(), japanese, 0, 0.5, 0.1, false, 14},
        {"long: below the CJK trigger", ChunkTuning::longChunks(), japanese, 0, 0.5, 0.1, false, 0},
        {"long: Latin clause too short, forced step instead", ChunkTuning::longChunks(), u"Well, "_s + kBudget127,
         0, 0.5, 0.1, false, 112},
        {"Japanese sentence end", ChunkTuning::mediumChunks(), QString::fromUtf8("今日はいい天気ですね。明日も"), 0,
         0.5, 0.1, false, 11},
        {"comma without space is no clause", ChunkTuning::mediumChunks(),
         u"the values 1,000,000 and 2,000,000 were reported"_s, 0, 0.5, 0.1, false, 0},
    });
}

// Both sides of each threshold: 25 spaceless characters cut at 24 but exactly 24 wait, and 1.99 s
// stable is not enough even when finalized. 200 letters without whitespace are cut at the 160-unit
// limit, while 60 that fit entirely wait.
TEST(ChunkTuning, FlushAndForcedStepPerPreset)
{
    const ChunkTuning s = ChunkTuning::shortChunks();
    const ChunkTuning l = ChunkTuning::longChunks();
    expectCuts({
        {"short: flush at 2.0 s stable, 4.0 s old", s, u"ok"_s, 0, 4.0, 2.0, false, 2},
        {"short: not old enough and not final", s, u"ok"_s, 0, 3.99, 2.0, false, 0},
        {"short: stable 1.99 s", s, u"ok"_s, 0, 4.0, 1.99, true, 0},
        {"long: flush needs 2.7 s", l, u"ok"_s, 0, 1.0, 2.7, true, 2},
        {"long: 2.69 s is not enough", l, u"ok"_s, 0, 1.0, 2.69, true, 0},
        {"short: spaceless step 24", s, repeated("字", 25), 0, 0.5, 0.1, false, 24},
        {"short: spaceless at exactly 24 waits", s, repeated("字", 24), 0, 0.5, 0.1, false, 0},
        {"long: spaceless step 56", l, repeated("字", 60), 0, 0.5, 0.1, false, 56},
        {"long: 56 characters wait", l, repeated("字", 56), 0, 0.5, 0.1, false, 0},
        {"short: spaced window of 48", s, kBudget127, 0, 0.5, 0.1, false, 46},
        {"long: spaced window of 112", l, kBudget127, 0, 0.5, 0.1, false, 110},
        {"long: 92 characters are below the step", l, kAgenda92, 0, 0.5, 0.1, false, 0},
        {"spaced text without whitespace in the window", ChunkTuning::mediumChunks(), repeated("x", 200), 0, 0.5,
         0.1, false, 160},
        {"whitespace-free text that fits entirely waits", ChunkTuning::mediumChunks(), repeated("x", 60), 0, 0.5,
         0.1, false, 0},
    });
}

// Out-of-range done values are clamped: -5 acts as 0 and 99 as the text's length of 5. For "A. B.
// C. D" sentenceCutoff returns 8, the end of the last complete sentence, not the first.
TEST(ChunkTuning, DoneCharsIsClampedAndEarlierMarksNeverCut)
{
    const ChunkTuning m = ChunkTuning::mediumChunks();
    const QString text = u"He said 'stop.' Then we left the room"_s;
    expectCuts({
        {"negative doneChars acts as 0", m, u"Hello world. How are"_s, -5, 0.5, 0.1, false, 12},
        {"doneChars beyond the end", m, u"Hello"_s, 99, 9, 9, true, 5},
        {"sentence end before doneChars", m, u"Hello world. How are"_s, 12, 0.5, 0.1, false, 12},
        // The mark lies before doneChars but its boundary (the space after the closer) lies beyond it.
        {"closer run crossing doneChars", m, text, 14, 0.5, 0.1, false, 15},
        {"boundary exactly at doneChars", m, text, 15, 0.5, 0.1, false, 15},
    });
    EXPECT_EQ(sentenceCutoff(GraphemeText(text), 14, m), 15);
    EXPECT_LE(sentenceCutoff(GraphemeText(text), 15, m), 15);
    EXPECT_EQ(sentenceCutoff(gt("A. B. C. D"), 0, m), 8);
}

// 31 字 plus the family emoji make 32 graphemes, so the forced step of 32 takes the whole emoji
// sequence rather than splitting it.
TEST(ChunkTuning, CutsFallOnCharacterBoundaries)
{
    const ChunkTuning m = ChunkTuning::mediumChunks();
    const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
    const QString thumbs = QString::fromUtf8("👍🏽");
    const QString flag = QString::fromUtf8("🇯🇵");

    // Forced step over spaceless text counts an emoji sequence as one character.
    const GraphemeText cjk(repeated("字", 31) + family + repeated("字", 7));
    ASSERT_EQ(cjk.size(), 39);
    const qsizetype cut = translationCutoff(cjk, 0, m, 0.5, 0.1, false);
    EXPECT_EQ(cut, 32);
    EXPECT_TRUE(cjk.view(0, cut).endsWith(family));

    // A stable run of skin-toned emoji is flushed at 160 UTF-16 units, between characters.
    const GraphemeText emoji(QString::fromUtf8("go ") + QStringList(50, thumbs).join(QString()) + u" done"_s);
    const qsizetype flushed = translationCutoff(emoji, 0, m, 0, 3.0, true);
    EXPECT_EQ(flushed, 3); // after the only whitespace within the limit
    const qsizetype next = translationCutoff(emoji, flushed, m, 0, 3.0, true);
    EXPECT_EQ(emoji.view(flushed, next).size(), 160);
    EXPECT_EQ(next - flushed, 40);

    // Flags and combining marks are single characters for the step and the sentence rule.
    const GraphemeText marks(QString::fromUtf8("Cafe\u0301 ") + flag + QString::fromUtf8(" re\u0301sume\u0301. Next"));
    EXPECT_EQ(translationCutoff(marks, 0, m, 0.5, 0.1, false), 14);
    EXPECT_EQ(marks.view(0, 14), QString::fromUtf8("Cafe\u0301 ") + flag + QString::fromUtf8(" re\u0301sume\u0301."));

    // A single character wider than 160 units is cut on its own.
    const QString zalgo = u"a"_s + QString(170, QChar(0x0301));
    const GraphemeText wide(zalgo + u" and more words"_s);
    EXPECT_EQ(translationCutoff(wide, 0, m, 0, 3.0, true), 1);
}

// The loop asserts progress on each call, so a cutoff that returned done would fail instead of
// looping forever.
TEST(ChunkTuning, StableTextIsFlushedInPiecesWithinTheUnitLimit)
{
    const ChunkTuning m = ChunkTuning::mediumChunks();
    const GraphemeText text(repeated("word", 80, " ")); // 399 characters
    std::vector<qsizetype> cuts;
    for (qsizetype done = 0; done < text.size();) {
        const qsizetype cut = translationCutoff(text, done, m, 0, 2.5, true);
        ASSERT_GT(cut, done);
        EXPECT_LE(text.view(done, cut).size(), TranslationText::partLimit);
        cuts.push_back(cut);
        done = cut;
    }
    // Each "word " is 5 characters, so 160 falls right after the space following the 32nd word and
    // the first two pieces are exactly 160 units; the last piece takes the remaining 79.
    EXPECT_EQ(cuts, (std::vector<qsizetype>{160, 320, 399}));
}
