// The transcript's Markdown text against golden files: header lines, marker
// blocks, a language switch, missing, failed and streaming translations, and
// offsets past 100 hours.
#include "foundation/L10n.h"
#include "session/transcript/TranscriptMarkdown.h"
#include "session/transcript/TranscriptNaming.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads a golden file from the source tree and puts the session's file stamp in place of each
// "{start}", so the expected text follows whatever format TranscriptNaming::fileStamp uses. A
// failed open is only reported, with the name, and leaves an empty result that then fails the
// comparison.
QString golden(const QString& name, const QDateTime& start)
{
    QFile file(QStringLiteral(VT_SOURCE_DIR "/tests/session/transcript/golden/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("{start}"), TranscriptNaming::fileStamp(start));
}

// The creation time is the start plus whole milliseconds, truncated toward zero: 4.9 s gives 4900
// ms and -3 gives 3000 ms before the start.
CaptionChunk chunk(const QDateTime& start, double seconds, const QString& en, const QString& zh, bool complete = true)
{
    CaptionChunk c;
    c.en = en;
    c.zh = zh;
    c.translationComplete = complete;
    c.createdAt = start.addMSecs(qint64(seconds * 1000));
    return c;
}

TEST(TranscriptMarkdownTest, AScriptedMeetingMatchesItsGoldenFile)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 2, 33));
    TranscriptMarkdown::Input input;
    input.startedAt = start;
    input.meetingTitle = QStringLiteral("Q3 plan review");
    // en_US appears twice in the list; meeting.md fixes how the header shows such a list.
    input.meetingLocaleIDs = {QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("en_US")};
    input.targetLanguage = QStringLiteral("Simplified Chinese");
    // 3725.9 s is 1 h 2 min 5.9 s and is expected as 01:02:05; 360000 s is 100 hours.
    input.chunks = {
        chunk(start, -3, "Good morning everyone.", "大家早上好。"),             // before the start: 00:00:00
        chunk(start, 4.9, "Can you see my screen?", "你们能看到我的屏幕吗", false), // still streaming
        chunk(start, 9, "Let's start with the numbers.", ""),                  // no translation yet
        chunk(start, 70, "The second quarter was strong.", "\u26A0 翻译失败", false),
        CaptionChunk::marker("已暂停 2 分钟", start.addSecs(80), 0),
        CaptionChunk::marker("", start.addSecs(81), 0),                        // empty: nothing
        chunk(start, 82, "", "ignored"),                                       // empty source: nothing
        CaptionChunk::marker("已切换为日语（日本）", start.addSecs(90), 0),
        chunk(start, 3725.9, "売上は伸びました。\nNext line of the same chunk.", "销售额增长了。\n第二行。"),
        chunk(start, 360000, "That's all.", "就这些。"),
    };
    // Comparing the whole text checks the header lines, the order of the blocks and the skipped
    // empty marker and empty-source chunk all at once.
    EXPECT_EQ(TranscriptMarkdown::render(input), golden(QStringLiteral("meeting.md"), start));
}

TEST(TranscriptMarkdownTest, WithoutAMeetingTheHeaderHasNoMeetingLineAndLabelsFollowTheUiLanguage)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 2, 33));
    TranscriptMarkdown::Input input;
    input.startedAt = start;
    input.meetingLocaleIDs = {QStringLiteral("en_US")};
    input.targetLanguage = QStringLiteral("Japanese");
    const QString stamp = TranscriptNaming::fileStamp(start);
    // With no title and no chunks, the output is the header and the separator only, with the
    // labels of the UI language the other tests run under.
    EXPECT_EQ(TranscriptMarkdown::render(input),
              QStringLiteral("# 会议字幕记录\n\n- 开始: ") + stamp
                  + QStringLiteral("\n- 会议语言: en_US\n- 译文语言: Japanese\n\n---\n\n"));

    // The UI language is global state, so the result is captured and the language restored before
    // the comparison, whatever its outcome.
    L10n::setUiLanguage(QStringLiteral("en"));
    input.chunks = {chunk(start, 1, "Hi", "")};
    const QString english = TranscriptMarkdown::render(input);
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    // A chunk without a translation still ends in four newlines after its source line.
    EXPECT_EQ(english, QStringLiteral("# Meeting caption record\n\n- Started: ") + stamp
                           + QStringLiteral("\n- Meeting language: en_US\n- Translation language: Japanese\n\n---\n\n"
                                            "`00:00:01` Hi\n\n\n\n"));
}

TEST(TranscriptMarkdownTest, OffsetsTruncateAndNeverWrapHours)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {999, "00:00:00"}, {-5000, "00:00:00"}, {3725900, "01:02:05"},
                 {359999000, "99:59:59"}, {360000000, "100:00:00"}, {3600000000, "1000:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptMarkdown::offset(start, start.addMSecs(c.ms)), QString::fromUtf8(c.text)) << c.ms;
}

} // namespace
