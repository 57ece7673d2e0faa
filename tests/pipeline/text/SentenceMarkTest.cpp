#include "pipeline/text/SentenceMark.h"

#include "pipeline/text/ChunkTuning.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(SentenceMark, TheMarkFitsTheMeetingLanguagesScript)
{
    const struct {
        const char* locale;
        const char* mark;
    } cases[] = {
        {"en_US", "."},      {"en-GB", "."},  {"en", "."},         {"de_DE", "."}, {"fr-CA", "."},
        {"es_419", "."},     {"ko_KR", "."},  {"ru_RU", "."},      {"zh_CN", "。"}, {"zh-Hans-CN", "。"},
        {"zh_TW", "。"},      {"ZH-hk", "。"},  {"yue_HK", "。"},     {"ja_JP", "。"}, {"ja", "。"},
        {"", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SentenceMark::forLocale(u8(c.locale)), u8(c.mark)) << c.locale;
}

TEST(SentenceMark, AMarkIsAddedOnlyWhereNoSentenceEndIsYet)
{
    const struct {
        const char* text;
        const char* mark;
        const char* expected;
    } cases[] = {
        {"we will continue after a short break", ".", "we will continue after a short break."},
        {"we will continue  ", ".", "we will continue."},
        {"会议现在开始", "。", "会议现在开始。"},
        {"会議を始めます", "。", "会議を始めます。"},
        // Already ended, in either script, also behind closing quotes: no second mark.
        {"is that right?", ".", "is that right?"},
        {"we are done.", ".", "we are done."},
        {"and then…", ".", "and then…"},
        {"他说“好。”", "。", "他说“好。”"},
        {"「おわり。」", "。", "「おわり。」"},
        {"会议结束。", ".", "会议结束。"},
        {"the end. ", ".", "the end. "},
        // Nothing heard: nothing to mark.
        {"", ".", ""},
        {"   ", "。", "   "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SentenceMark::appended(u8(c.text), u8(c.mark)), u8(c.expected)) << c.text;
}

// What the mark is for: a final that ended at a pause is cut into a chunk at
// the next tick, while the same words unmarked wait for the flush.
TEST(SentenceMark, AMarkedFinalIsCutAtOnceAndAnUnmarkedOneWaits)
{
    const ChunkTuning tuning = ChunkTuning::mediumChunks();
    for (const char* text : {"please send me the report by friday", "会议现在开始我们先看一下预算"}) {
        const QString words = u8(text);
        const QString marked = SentenceMark::appended(words, SentenceMark::forLocale(
                                                                  words.at(0).unicode() < 0x80 ? u"en_US" : u"zh_CN"));
        const GraphemeText markedText(marked);
        // Just heard: 0.2 s old, changed just now.
        EXPECT_EQ(translationCutoff(markedText, 0, tuning, 0.2, 0.0, true), markedText.size()) << text;
        EXPECT_EQ(translationCutoff(GraphemeText(words), 0, tuning, 0.2, 0.0, true), 0) << text;
    }
}
