// The coordinator's pure rules: cutting long segments, the base-id rule of
// withdrawals, stripping references, and building requests within the size
// limits (incremental measuring against encoding every candidate whole).
#include "summaries/coordinator/SummaryRequestBuilder.h"
#include "summaries/coordinator/SummarySegmentRules.h"

#include "pipeline/text/GraphemeText.h"
#include "summaries/model/SummaryJSON.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace SummarySegmentRules;

// Measures a text as SummaryJSON would write it once escaped; split keeps each piece within
// maxPieceBytes by this measure.
qsizetype encoded(const QString& text)
{
    return SummaryJSON::encodedTextSize(text);
}

// split keeps each piece within maxPieceBytes once escaped, keeps startSeconds, and never cuts a
// grapheme. The pieces join back to the original text. With several pieces each id becomes the
// first 96 characters of the id, a colon and the piece index. The cases show the limit: 12288
// ASCII bytes stay one piece and 12289 become two. Quotes double to 14000 bytes and control
// characters grow sixfold to 18000 bytes, so both of those make two pieces.
TEST(SummarySplitTest, PiecesStayWithinTheEncodedLimitAndKeepCharactersWhole)
{
    // 120 characters, long enough for the 96-character cut in piece ids to show.
    const QString longID = QString(120, QLatin1Char('i'));
    struct Case {
        const char* name;
        QString text;
        int pieces;
    };
    const QString emoji = QStringLiteral("👩‍👩‍👧"); // one character of 18 bytes
    QString emojiText;
    // Stops at 1667 copies, or 30006 bytes. A piece holds at most 682 whole copies (12276 bytes),
    // so the pieces are 682, 682 and 303 copies: three pieces.
    while (emojiText.toUtf8().size() < 30000)
        emojiText += emoji;
    const std::vector<Case> cases = {
        {"30 000 ASCII bytes", QString(30000, QLatin1Char('a')), 3},
        {"exactly 12288 bytes", QString(12288, QLatin1Char('a')), 1},
        {"12289 bytes", QString(12289, QLatin1Char('a')), 2},
        {"joined emoji", emojiText, 3},
        {"quotes: 2 bytes each once escaped", QString(7000, QLatin1Char('"')), 2},
        {"control characters: 6 bytes each", QString(3000, QChar(0x01)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SummarySourceSegment> out = split({longID, 7, c.text});
        ASSERT_EQ(out.size(), c.pieces);
        QString joined;
        for (int i = 0; i < out.size(); ++i) {
            EXPECT_LE(encoded(out[i].text), maxPieceBytes);
            EXPECT_EQ(out[i].startSeconds, 7);
            EXPECT_EQ(out[i].id, c.pieces == 1 ? longID : longID.left(96) + QLatin1Char(':') + QString::number(i));
            // If a cut fell inside a grapheme, the joined text would count fewer graphemes than
            // the two halves counted apart.
            if (i > 0) // no character was cut at the seam
                EXPECT_EQ(GraphemeText(out[i - 1].text + out[i].text).size(),
                          GraphemeText(out[i - 1].text).size() + GraphemeText(out[i].text).size());
            joined += out[i].text;
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST(SummarySplitTest, AnEscapeHeavyPieceFitsARequest)
{
    // 12288 control characters escape to 6 bytes each, 73728 bytes in all, which split cuts into 6
    // pieces of 2048 characters each.
    const QList<SummarySourceSegment> out = split({QStringLiteral("c"), 0, QString(12288, QChar(0x01))});
    ASSERT_EQ(out.size(), 6);
    // Even a piece made entirely of six-byte escapes must fit into a request on its own.
    const auto request = SummaryRequestBuilder::build(false, MeetingSummaryDocument{}, out.first(1), QStringLiteral("English"), {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->segments.size(), 1);
}

// matches takes an id as belonging to a withdrawn caption when the text before the colon is in ids
// and the text after it is empty or all digits. A non-ASCII digit also counts, but "1a" does not,
// and "xy" is not a piece of "x".
TEST(SummaryRetractRulesTest, APiecesBaseIDMatchesItsCaption)
{
    const QSet<QString> ids{QStringLiteral("x")};
    struct Case {
        const char* id;
        bool matches;
    };
    for (const Case& c : {Case{"x", true}, Case{"x:0", true}, Case{"x:12", true}, Case{"x:", true},
                          Case{"x:1a", false}, Case{"xy", false}, Case{"x:٣", true}, Case{"y:1", false}}) {
        EXPECT_EQ(matches(QString::fromUtf8(c.id), ids), c.matches) << c.id;
    }
    // Only the base id is looked up, so a set holding the piece "x:1" does not match another piece
    // "x:0".
    EXPECT_FALSE(matches(QStringLiteral("x:0"), {QStringLiteral("x:1")}));
}

// Withdrawing "x" strips references to "x" and to its pieces such as "x:0". An item is dropped
// only when stripping leaves it without references: o2 had none to begin with and is kept. The
// list from referencedSourceIDs is sorted, so "x" comes before "x:0" even though "x:0" is
// referenced first.
TEST(SummaryRetractRulesTest, StrippingDropsItemsLeftWithoutReferences)
{
    MeetingSummaryContent content;
    content.overview = {{QStringLiteral("o1"), QStringLiteral("t"), {{QStringLiteral("x:0"), 0}}},
                        {QStringLiteral("o2"), QStringLiteral("t"), {}}};
    content.actionItems = {{QStringLiteral("a1"), QStringLiteral("t"), std::nullopt, std::nullopt,
                            {{QStringLiteral("x"), 0}, {QStringLiteral("y"), 3}}}};
    const MeetingSummaryContent out = stripping(content, {QStringLiteral("x")});
    ASSERT_EQ(out.overview.size(), 1);
    EXPECT_EQ(out.overview[0].id, QStringLiteral("o2"));
    ASSERT_EQ(out.actionItems.size(), 1);
    EXPECT_EQ(out.actionItems[0].sourceRefs, (QList<SummarySourceRef>{{QStringLiteral("y"), 3}}));
    EXPECT_EQ(referencedSourceIDs(content), (QStringList{QStringLiteral("x"), QStringLiteral("x:0"), QStringLiteral("y")}));
}

// The prefix that encoding every candidate request whole would choose.
qsizetype prefixByReencoding(bool final, const MeetingSummaryDocument& document,
                             const QList<SummarySourceSegment>& pending)
{
    SummarizeRequest request;
    // A fixed request id keeps the encoded size the same on every run.
    request.requestID = QStringLiteral("00000000-0000-0000-0000-000000000000");
    if (!document.content.isEmpty())
        request.previous = document.content;
    request.previousSourceIDs = referencedSourceIDs(document.content);
    request.targetLanguage = QStringLiteral("Simplified Chinese");
    qsizetype taken = 0;
    // Grows the prefix one segment at a time. It stops at the first prefix whose segment list
    // exceeds maxSegmentsBytes or whose whole request exceeds maxRequestBytes, and it marks the
    // request final only when every pending segment is taken.
    for (qsizetype n = 1; n <= pending.size(); ++n) {
        const QList<SummarySourceSegment> candidate = pending.first(n);
        if (SummaryJSON::write(candidate).value().size() > SummaryRequestBuilder::maxSegmentsBytes)
            break;
        request.segments = candidate;
        request.final = final && n == pending.size();
        if (SummaryJSON::write(request).value().size() > SummaryRequestBuilder::maxRequestBytes)
            break;
        taken = n;
    }
    return taken;
}

// build measures sizes incrementally, and must take the same prefix as the reference above, which
// encodes each candidate whole. It must also set final only when it takes everything and keep the
// written request within maxRequestBytes.
TEST(SummaryRequestBuilderTest, TakesTheSamePrefixAsEncodingEveryCandidateWhole)
{
    MeetingSummaryDocument withContent;
    withContent.content.overview = {{QStringLiteral("o"), QString(20000, QChar(0x4e2d)), {{QStringLiteral("p"), 1}}}};
    const auto segments = [](std::initializer_list<int> sizes, QChar fill = QLatin1Char('a')) {
        QList<SummarySourceSegment> list;
        int i = 0;
        for (int size : sizes)
            list.append({QStringLiteral("s%1").arg(i++), i, QString(size, fill)});
        return list;
    };
    struct Case {
        const char* name;
        const MeetingSummaryDocument* document;
        QList<SummarySourceSegment> pending;
        bool final;
    };
    const MeetingSummaryDocument empty;
    const std::vector<Case> cases = {
        {"all small", &empty, segments({10, 20, 30}), true},
        {"the segment list limit", &empty, segments({12000, 12000, 7660, 100}), false},
        {"around the list limit", &empty, segments({12000, 12000, 7680, 1}), true},
        {"the request limit with a large previous summary", &withContent, segments({12000, 12000, 6000}), true},
        {"a first segment too large alone", &empty, segments({12288, 12288, 12288}, QChar(0x01)), false},
        {"escapes", &empty, segments({4000, 4000, 4000, 4000}, QLatin1Char('/')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = SummaryRequestBuilder::build(c.final, *c.document, c.pending,
                                                          QStringLiteral("Simplified Chinese"), {});
        const qsizetype expected = prefixByReencoding(c.final, *c.document, c.pending);
        // A refused build counts as a prefix of 0. The case of 12288 control characters relies on
        // this, since its first segment escapes to 73728 bytes and nothing fits.
        EXPECT_EQ(request ? request->segments.size() : 0, expected);
        if (request) {
            EXPECT_EQ(request->final, c.final && expected == c.pending.size());
            EXPECT_LE(SummaryJSON::write(*request).value().size(), SummaryRequestBuilder::maxRequestBytes);
        }
    }
}

TEST(SummaryRequestBuilderTest, FirstSegmentTooLargeOrTwoOfThreeFitting)
{
    const MeetingSummaryDocument empty;
    QList<SummarySourceSegment> pending = {{QStringLiteral("a"), 0, QString(32000, QLatin1Char('a'))},
                                           {QStringLiteral("b"), 1, QStringLiteral("b")}};
    // build returns nothing both when the first segment is too large alone and when nothing is
    // pending.
    EXPECT_FALSE(SummaryRequestBuilder::build(true, empty, pending, QStringLiteral("English"), {}));
    EXPECT_FALSE(SummaryRequestBuilder::build(true, empty, {}, QStringLiteral("English"), {}));

    pending = {{QStringLiteral("a"), 0, QString(12000, QLatin1Char('a'))},
               {QStringLiteral("b"), 1, QString(12000, QLatin1Char('b'))},
               {QStringLiteral("c"), 2, QString(12000, QLatin1Char('c'))}};
    auto request = SummaryRequestBuilder::build(true, empty, pending, QStringLiteral("English"), {});
    ASSERT_TRUE(request);
    // Three segments of 12000 bytes: only two fit, and because c is left over the request is not
    // final even though final was asked for.
    EXPECT_EQ(request->segments.size(), 2);
    EXPECT_FALSE(request->final);
    // An empty document sends no previous summary and no previous ids.
    EXPECT_FALSE(request->previous);
    EXPECT_TRUE(request->previousSourceIDs.isEmpty());
    // The same two segments as the whole pending list do make a final request.
    request = SummaryRequestBuilder::build(true, empty, pending.first(2), QStringLiteral("English"), {});
    EXPECT_TRUE(request->final);
}

} // namespace
