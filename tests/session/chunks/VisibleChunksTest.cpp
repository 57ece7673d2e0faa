// Which chunks the caption views show.
#include "session/chunks/VisibleChunks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks VisibleChunks::visible and compact over hand-made chunks stamped relative to t0. Within
// the last 120 chunks, a completed acknowledgement said again within 4 s of the one before it is
// hidden. Markers, incomplete chunks and ordinary repeated phrases break or escape that collapse,
// and compact keeps only the last two chunks.
const QDateTime t0(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Every chunk gets the same translation, so only en, completeness and createdAt tell chunks apart.
CaptionChunk said(const QString& en, double atSeconds, bool complete = true)
{
    CaptionChunk chunk;
    chunk.en = en;
    chunk.zh = QStringLiteral("好");
    chunk.translationComplete = complete;
    chunk.createdAt = t0.addMSecs(qint64(atSeconds * 1000));
    return chunk;
}

CaptionChunk marker(double atSeconds)
{
    return CaptionChunk::marker(QStringLiteral("（暂停了 1 分钟）"), t0.addMSecs(qint64(atSeconds * 1000)), 0);
}

QStringList shown(const QList<CaptionChunk>& chunks)
{
    QStringList out;
    for (const CaptionChunk& c : VisibleChunks::visible(chunks))
        out.append(c.en);
    return out;
}

TEST(VisibleChunks, RepeatedAcknowledgementsCollapse)
{
    struct Row {
        const char* name;
        QList<CaptionChunk> chunks;
        QStringList expected;
    };
    // The 4 s limit is inclusive. The run of three collapses although the third is 6.5 s after the
    // first, because each is compared only with the one just before it.
    const std::vector<Row> rows = {
        {"3 s apart", {said("Okay.", 0), said("okay", 3)}, {"Okay."}},
        {"exactly 4 s apart", {said("Okay.", 0), said("okay", 4)}, {"Okay."}},
        {"5 s apart", {said("Okay.", 0), said("okay", 5)}, {"Okay.", "okay"}},
        {"second still translating", {said("Okay.", 0), said("okay", 3, false)}, {"Okay.", "okay"}},
        {"a marker between", {said("yes", 0), marker(1), said("yes", 2)}, {"yes", QStringLiteral("（暂停了 1 分钟）"), "yes"}},
        {"different words", {said("ok", 0), said("yes", 0.5)}, {"ok", "yes"}},
        {"a run of three, each within 4 s of the one before",
         {said("yes", 0), said("yes", 3), said("yes", 6.5)},
         {"yes"}},
        {"not an acknowledgement", {said("we agree", 0), said("we agree", 1)}, {"we agree", "we agree"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(row.chunks), row.expected);
    }
}

TEST(VisibleChunks, TheWindowHoldsTheLast120AndItsFirstIsAlwaysShown)
{
    // Builds 130 chunks: indices 0 to 128 one second apart, then yes at 130. The window keeps
    // indices 10 to 129.
    QList<CaptionChunk> chunks;
    for (int i = 0; i < 129; ++i)
        chunks.append(said(QStringLiteral("sentence %1").arg(i), i));
    chunks.append(said("yes", 130));
    chunks[9] = said("yes", 9.5); // just outside the window, before its first chunk
    chunks[10] = said("yes", 10); // the window's first: never compared with what lies outside
    const QList<CaptionChunk> visible = VisibleChunks::visible(chunks);
    ASSERT_EQ(visible.size(), 120);
    EXPECT_EQ(visible.first().en, QStringLiteral("yes"));
    EXPECT_EQ(visible.last().en, QStringLiteral("yes"));

    // compact keeps the last two of the 120, sentence 128 and the closing yes, and returns a
    // two-chunk list unchanged.
    EXPECT_EQ(VisibleChunks::compact(visible).size(), 2);
    EXPECT_EQ(VisibleChunks::compact(visible).first().en, QStringLiteral("sentence 128"));
    const QList<CaptionChunk> two = {said("a", 0), said("b", 1)};
    EXPECT_EQ(VisibleChunks::compact(two), two);
}

} // namespace
