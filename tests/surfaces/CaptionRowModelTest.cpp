// Which chunks the caption slab shows and how each row and the pending block look.
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "surfaces/feed/CaptionRowModel.h"
#include "surfaces/rules/CaptionPreviewText.h"

#include <gtest/gtest.h>

namespace {

using namespace CaptionRowModel;

// Builds a plain chunk; complete marks whether its translation is finished, and false stands for
// one still streaming.
CaptionChunk chunk(const QString& en, const QString& zh, bool complete = true)
{
    CaptionChunk c;
    c.en = en;
    c.zh = zh;
    c.translationComplete = complete;
    return c;
}

// Chunks 1 to 10 with distinct texts, so tests can tell by index and id which ones the model kept.
QList<CaptionChunk> tenChunks()
{
    QList<CaptionChunk> chunks;
    for (int i = 1; i <= 10; ++i)
        chunks.append(chunk(QStringLiteral("source %1").arg(i), QStringLiteral("译文 %1").arg(i)));
    return chunks;
}

TEST(CaptionRowModelTest, CapacityOnTheDesktopAndInTheIsland)
{
    struct Case {
        bool island;
        const char* font;
        const char* display;
        bool banner;
        bool paused;
        int capacity;
    };
    // The commented ratios round down: 67 / 29 ≈ 2.31 gives 2, and 89 / 29 ≈ 3.07 gives 3. The
    // small ratio 118.67 / 24.83 ≈ 4.78 is held to 3. A banner or a pause leaves the medium island
    // no rows.
    const Case cases[] = {
        {false, "large", "both", true, true, 3},   // the desktop always has room for three
        {true, "medium", "both", false, false, 2}, // 67 / 29
        {true, "medium", "both", true, false, 0},
        {true, "medium", "both", false, true, 0},
        {true, "medium", "both", true, true, 0},
        {true, "small", "source", false, false, 3}, // 118.67 / 24.83, clamped
        {true, "small", "source", true, false, 3},
        {true, "large", "both", false, false, 0},
        {true, "medium", "translation", false, false, 3}, // 89 / 29
        {true, "huge", "bilingual", false, false, 2},     // unknown values: medium, both
    };
    for (const Case& c : cases) {
        CaptionRowModel::Inputs in;
        in.island = c.island;
        in.captionFontLevel = QString::fromUtf8(c.font);
        in.captionDisplay = QString::fromUtf8(c.display);
        in.hasBanner = c.banner;
        in.paused = c.paused;
        // The fields are streamed into the failure message because the cases carry no names, so a
        // failure shows which case broke.
        EXPECT_EQ(capacity(in), c.capacity) << c.island << c.font << c.display << c.banner << c.paused;
    }
}

TEST(CaptionRowModelTest, TenChunksShowTheNewestFourWithTheLastCurrent)
{
    CaptionRowModel::Inputs in;
    in.visibleChunks = tenChunks();
    // With all defaults (desktop, "both", no pending text), the model keeps the newest four
    // chunks, 7 to 10, at indices 6 to 9.
    const QList<Row> shown = rows(in);
    ASSERT_EQ(shown.size(), 4);
    // Opacity falls with age: 1 for the current row, 0.85 one back, and 0.65 for two and three
    // back.
    const double opacities[] = {0.65, 0.65, 0.85, 1};
    const int ages[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].id, in.visibleChunks[6 + i].id);
        EXPECT_EQ(shown[i].current, i == 3);
        EXPECT_EQ(shown[i].age, ages[i]);
        ASSERT_TRUE(shown[i].translation);
        EXPECT_DOUBLE_EQ(shown[i].translation->opacity, opacities[i]);
        EXPECT_EQ(shown[i].source.has_value(), i == 3); // "both": the source only under the current row
    }
    const Line& current = *shown[3].translation;
    EXPECT_EQ(current.text, QStringLiteral("译文 10"));
    // The current translation is 17 on a 24 line, medium weight, up to two lines; older rows drop
    // to 15 and one line, in the history colour.
    EXPECT_DOUBLE_EQ(current.fontSize, 17);
    EXPECT_DOUBLE_EQ(current.lineHeight, 24);
    EXPECT_EQ(current.weight, QFont::Medium);
    EXPECT_EQ(current.lineLimit, 2);
    // Colours are compared by address, so the row must point at the shared palette entry, not a
    // copy.
    EXPECT_EQ(current.colour, &VTColor::textPrimary());
    const Line& older = *shown[0].translation;
    EXPECT_DOUBLE_EQ(older.fontSize, 15);
    EXPECT_EQ(older.lineLimit, 1);
    EXPECT_EQ(older.colour, &VTColor::historyInk());
    const Line& source = *shown[3].source;
    EXPECT_DOUBLE_EQ(source.fontSize, 13);
    EXPECT_DOUBLE_EQ(source.lineHeight, 18);
    // ElideLeft cuts the start of a long source line, so the newest words stay visible.
    EXPECT_EQ(source.elide, Qt::ElideLeft);
    EXPECT_EQ(source.colour, &VTColor::textSecondary());
}

TEST(CaptionRowModelTest, PendingTextTakesTheCurrentPlace)
{
    CaptionRowModel::Inputs in;
    in.visibleChunks = tenChunks();
    in.pendingEn = QStringLiteral("and then");
    in.pendingDraft = QStringLiteral("然后");
    // Pending text takes the current row's place. Only three chunk rows remain, 8 to 10, none of
    // them current, aged 3, 2 and 1. So the newest chunk gets 0.85 instead of 1 and no source
    // line.
    const QList<Row> shown = rows(in);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].id, in.visibleChunks[7].id);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(shown[i].current);
        EXPECT_EQ(shown[i].age, 3 - i);
        EXPECT_FALSE(shown[i].source.has_value());
    }
    EXPECT_DOUBLE_EQ(shown[2].translation->opacity, 0.85);
    // The pending block uses the current row's sizes: the draft at 17 and the English at 13.
    const Pending block = pending(in);
    ASSERT_TRUE(block.draft && block.source);
    EXPECT_EQ(block.draft->text, QStringLiteral("然后"));
    EXPECT_DOUBLE_EQ(block.draft->fontSize, 17);
    EXPECT_EQ(block.source->text, QStringLiteral("and then"));
    EXPECT_DOUBLE_EQ(block.source->fontSize, 13);

    // Each single display mode drops the other half of the block, and an empty draft gives no
    // draft line at all.
    in.captionDisplay = QStringLiteral("source");
    EXPECT_FALSE(pending(in).draft.has_value());
    in.captionDisplay = QStringLiteral("translation");
    EXPECT_FALSE(pending(in).source.has_value());
    in.pendingDraft.clear();
    EXPECT_FALSE(pending(in).draft.has_value());
}

TEST(CaptionRowModelTest, ScaledSizesAndMarkersAreLeftOut)
{
    CaptionRowModel::Inputs in;
    in.captionFontLevel = QStringLiteral("large");
    in.visibleChunks = {chunk(QStringLiteral("a"), QStringLiteral("甲")),
                        CaptionChunk::marker(QStringLiteral("已暂停 2 分钟"), {}, 0)};
    // The marker is left out of the rows, so the one real chunk becomes current.
    const QList<Row> shown = rows(in);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].current);
    // Large scales the 17 base by 26 / 18, about 24.56.
    EXPECT_NEAR(shown[0].translation->fontSize, 17 * 26.0 / 18.0, 1e-9);

    in.visibleChunks = {CaptionChunk::marker(QStringLiteral("已暂停"), {}, 0)};
    // A list holding only a marker displays nothing.
    EXPECT_TRUE(displayedChunks(in).isEmpty());
}

// Rows of a chunk without translation, while translations run or are held back.
TEST(CaptionRowModelTest, UntranslatedRowsKeepTheirSourceVisibleWhilePaused)
{
    struct Case {
        const char* display;
        bool compact;
        bool translationPaused;
        bool current;
        const char* translationLine; // nullptr: no translation line
        const char* sourceLine;      // nullptr: no source line
    };
    // With no translation, the row shows "…" in the tertiary colour while translations run. With
    // translation paused, the English takes the translation line instead, on current and older
    // rows alike, and the separate source line goes. Otherwise the source line appears only on the
    // current row, and not when compact.
    const Case cases[] = {
        {"both", false, false, true, "\u2026", "Can you hear me"},
        {"both", false, false, false, "\u2026", nullptr},
        {"both", true, false, true, "\u2026", nullptr}, // compact: no source line, even when current
        {"both", false, true, true, "Can you hear me", nullptr},
        {"both", false, true, false, "Can you hear me", nullptr}, // older rows no longer blank
        {"both", true, true, false, "Can you hear me", nullptr},  // nor "…" in compact rows
        {"translation", false, true, true, "Can you hear me", nullptr},
        {"source", false, true, true, nullptr, "Can you hear me"},
        {"source", true, false, false, nullptr, "Can you hear me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + (c.compact ? " compact" : "") + (c.translationPaused ? " paused" : "")
                     + (c.current ? " current" : ""));
        CaptionRowModel::Inputs in;
        in.captionDisplay = QString::fromUtf8(c.display);
        in.compactCaptions = c.compact;
        in.translationPaused = c.translationPaused;
        // Age 0 for the current row and 2 for an older one, so opacity could differ, yet the
        // untranslated line stays at 1 either way.
        const Row r = row(chunk(QStringLiteral("Can you hear me"), {}), c.current, c.current ? 0 : 2, in);
        ASSERT_EQ(r.translation.has_value(), c.translationLine != nullptr);
        if (c.translationLine) {
            EXPECT_EQ(r.translation->text, QString::fromUtf8(c.translationLine));
            EXPECT_EQ(r.translation->colour, &VTColor::textTertiary());
            EXPECT_DOUBLE_EQ(r.translation->opacity, 1);
        }
        ASSERT_EQ(r.source.has_value(), c.sourceLine != nullptr);
        if (c.sourceLine)
            EXPECT_EQ(r.source->text, QString::fromUtf8(c.sourceLine));
    }
}

TEST(CaptionRowModelTest, StreamingTranslationAndAcknowledgementsShowShortCopyInFull)
{
    CaptionRowModel::Inputs in;
    const Row streaming = row(chunk(QStringLiteral("We grew"), QStringLiteral("我们增长了"), false), true, 0, in);
    // An incomplete translation is shown with " …" after it, but copying gives the text alone.
    EXPECT_EQ(streaming.translation->text, QStringLiteral("我们增长了 \u2026"));
    EXPECT_EQ(streaming.copyTranslation, QStringLiteral("我们增长了"));

    const Row ack = row(chunk(QStringLiteral("Yeah yeah yeah"), QStringLiteral("是的")), true, 0, in);
    // The repeated acknowledgement is shown as one lower-case "yeah", while copying keeps the
    // original words.
    EXPECT_EQ(ack.source->text, QStringLiteral("yeah"));
    EXPECT_EQ(ack.copySource, QStringLiteral("Yeah yeah yeah"));
}

TEST(CaptionRowModelTest, CopyAllJoinsEveryTranslationOfTheSession)
{
    const QList<CaptionChunk> chunks = {chunk(QStringLiteral("a"), QStringLiteral("A")),
                                        chunk(QStringLiteral("b"), {}),
                                        CaptionChunk::marker(QStringLiteral("已暂停"), {}, 0),
                                        chunk(QStringLiteral("c"), QStringLiteral("B"), false)};
    // Copy-all skips the untranslated chunk and the marker but keeps the still-streaming "B", one
    // translation per line; no chunks give a null QString.
    EXPECT_EQ(copyAllText(chunks), QStringLiteral("A\nB"));
    EXPECT_EQ(copyAllText({}), QString());
}

TEST(CaptionRowModelTest, EmptySlabLine)
{
    struct Case {
        bool running, silent, stalled;
        const char* text;
        bool warning;
    };
    // A stalled input takes over the text from silence, while the warning flag follows silence
    // alone. When not running, the status string passes through unchanged and silence still sets
    // the warning.
    const Case cases[] = {
        {true, false, false, "正在听…", false},
        {true, true, false, "没听到声音", true},
        {true, false, true, "音频输入停止了：检查输出设备是否被拔掉", false},
        {true, true, true, "音频输入停止了：检查输出设备是否被拔掉", true},
        {false, true, true, "就绪", true}, // not running: the session's status as it is
    };
    for (const Case& c : cases) {
        CaptionRowModel::Inputs in;
        in.running = c.running;
        in.silentTooLong = c.silent;
        in.audioStalled = c.stalled;
        in.status = QStringLiteral("就绪");
        const EmptyLine line = emptyLine(in);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.warning, c.warning);
        EXPECT_DOUBLE_EQ(line.fontSize, 14);
    }
}

TEST(CaptionPreviewTextTest, SourceAndTranslationBlocks)
{
    struct Case {
        QList<CaptionPreviewSegment> segments;
        const char* pendingSource;
        const char* pendingTranslation;
        bool paused;
        const char* source;
        const char* translation;
    };
    // Source lines join each segment's source and the pending source with newlines, and the
    // pending translation is added only when non-empty. A missing translation becomes "…" while
    // running and the segment's source when paused, so an all-empty segment gives "…", or nothing
    // when paused.
    const Case cases[] = {
        {{}, "", "", false, "", ""},
        {{{"A", "B"}, {"C", ""}}, "D", "", false, "A\nC\nD", "B\n\u2026"},
        {{{"A", "B"}, {"C", ""}}, "D", "", true, "A\nC\nD", "B\nC"},
        {{{"", ""}}, "", "", false, "", "\u2026"},
        {{{"", ""}}, "", "", true, "", ""},
        {{{"A", "B"}}, "", "E", false, "A", "B\nE"},
        {{{" ", " "}}, "", "", false, " ", " "}, // spaces are kept as lines
    };
    for (const Case& c : cases) {
        const CaptionPreviewText text(c.segments, QString::fromUtf8(c.pendingSource),
                                      QString::fromUtf8(c.pendingTranslation), c.paused);
        EXPECT_EQ(text.source, QString::fromUtf8(c.source));
        EXPECT_EQ(text.translation, QString::fromUtf8(c.translation));
    }
}

} // namespace
