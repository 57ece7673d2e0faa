// The summary types' JSON: exact output in both key orders, escaping, and the
// reading rules (required members typed, optional ones absent or null,
// unknown ones ignored, exact status texts).
#include "summaries/model/SummaryJSON.h"

#include "support/SummaryFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace SummaryFixtures;
using SummaryJSON::KeyOrder;

// Every value is written in both key orders and must read back equal, so reading never depends on
// the order of keys.
template<class T>
void expectRoundTrip(const T& value, const char* label)
{
    for (const KeyOrder order : {KeyOrder::declared, KeyOrder::sorted}) {
        const std::optional<QByteArray> written = SummaryJSON::write(value, order);
        ASSERT_TRUE(written) << label;
        const std::optional<T> read = SummaryJSON::read<T>(*written);
        ASSERT_TRUE(read) << label << ": " << written->toStdString();
        EXPECT_TRUE(*read == value) << label << ": " << written->toStdString();
    }
}

// Sets every optional member, so the round trip covers each of them being written and read.
MeetingSummaryDocument sampleDocument()
{
    MeetingSummaryDocument d;
    d.recordID = QStringLiteral("9d3c2a1e-0b7f-4c55-8e2a-3f1d6c7b8a90");
    d.transcriptFileName = QStringLiteral("会议 2026-01-05.md");
    d.content = sampleContent();
    for (const SummarySourceSegment& s : threeSegments())
        d.sourceIndex.insert(s.id, s);
    d.processedThrough = QStringLiteral("seg-c");
    d.sourceFingerprint = QStringLiteral("ab12");
    // A time with a millisecond part checks that milliseconds survive the trip.
    d.updatedAt = QDateTime::fromMSecsSinceEpoch(1767603600123, Qt::UTC);
    d.isFinal = true;
    d.status = MeetingSummaryStatus::finished;
    return d;
}

TEST(SummaryJSONTest, EveryTypeReadsBackWhatItWrote)
{
    const auto s = threeSegments();
    expectRoundTrip(s[1], "segment");
    expectRoundTrip(s, "segment list");
    expectRoundTrip(refTo(s[2]), "reference");
    expectRoundTrip(sampleContent().overview.first(), "block");
    expectRoundTrip(sampleContent().actionItems.first(), "action item with owner only");
    // Action item members are id, text, owner, deadline and references. This one has a deadline
    // but no owner.
    expectRoundTrip(SummaryActionItem{"a2", "t", std::nullopt, QStringLiteral("周五"), {}}, "action item with deadline");
    expectRoundTrip(MeetingSummaryContent{}, "empty content");
    expectRoundTrip(sampleContent(), "content");

    SummarizeRequest withPrevious = request();
    withPrevious.previous = sampleContent();
    withPrevious.previousSourceIDs = {"old-1", "old-2"};
    withPrevious.final = true;
    expectRoundTrip(request(), "request without previous");
    expectRoundTrip(withPrevious, "request with previous");
    expectRoundTrip(answerFor(request(), sampleContent()), "response");

    // Leaves every optional member unset, so this case covers their absence.
    MeetingSummaryDocument fresh;
    fresh.recordID = QStringLiteral("r");
    fresh.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    expectRoundTrip(fresh, "new document");
    expectRoundTrip(sampleDocument(), "document");

    // Each status and each consent value must read back from its own written form.
    for (const auto status : {MeetingSummaryStatus::active, MeetingSummaryStatus::finalizing,
                              MeetingSummaryStatus::finished, MeetingSummaryStatus::failed,
                              MeetingSummaryStatus::interrupted})
        EXPECT_EQ(SummaryJSON::read<MeetingSummaryStatus>(SummaryJSON::write(status).value()), status);
    for (const auto consent :
         {MeetingSummaryConsent::undecided, MeetingSummaryConsent::enabled, MeetingSummaryConsent::disabled})
        EXPECT_EQ(SummaryJSON::read<MeetingSummaryConsent>(SummaryJSON::write(consent).value()), consent);
}

// Output is compact and follows declared order. Unset optionals such as owner, deadline and
// previous are left out, while empty lists are still written as [].
TEST(SummaryJSONTest, WritesCompactlyInDeclaredOrderLeavingOutEmptyOptionals)
{
    EXPECT_EQ(json(SummaryActionItem{"a1", "检查", std::nullopt, std::nullopt, {{"s1", 3}}}),
              R"({"id":"a1","text":"检查","sourceRefs":[{"segmentID":"s1","startSeconds":3}]})");

    SummarizeRequest r;
    r.requestID = QStringLiteral("r1");
    r.targetLanguage = QStringLiteral("Simplified Chinese");
    // schemaVersion and promptVersion appear although r never sets them, so they are written from
    // the type's defaults.
    EXPECT_EQ(json(r), R"({"requestID":"r1","previousSourceIDs":[],"segments":[],"targetLanguage":"Simplified Chinese",)"
                       R"("aliases":[],"final":false,"schemaVersion":1,"promptVersion":"2026-08-31-v1"})");

    EXPECT_EQ(json(MeetingSummaryContent{}),
              R"({"overview":[],"currentState":[],"decisions":[],"actionItems":[],"personalItems":[],"openQuestions":[]})");

    MeetingSummaryDocument fresh;
    fresh.recordID = QStringLiteral("r");
    fresh.transcriptFileName = QStringLiteral("t.md");
    fresh.updatedAt = QDateTime::fromMSecsSinceEpoch(5, Qt::UTC);
    const QByteArray written = json(fresh);
    EXPECT_FALSE(written.contains("processedThrough")) << written.toStdString();
    EXPECT_FALSE(written.contains("sourceFingerprint")) << written.toStdString();
    // An empty sourceIndex is still written, as {}, directly before schemaVersion.
    EXPECT_TRUE(written.contains(R"("sourceIndex":{},"schemaVersion":1)")) << written.toStdString();
}

// Sorted order reaches nested objects and sourceIndex keys too: "a" is written before "b" although
// it was inserted later. updatedAt is written as integer milliseconds.
TEST(SummaryJSONTest, SortsKeysAtEveryLevelForSidecars)
{
    MeetingSummaryDocument d;
    d.recordID = QStringLiteral("r1");
    d.transcriptFileName = QStringLiteral("会议.md");
    d.content.actionItems = {{"a1", "t", QStringLiteral("Alex"), QStringLiteral("周五"), {{"a", 0}}}};
    d.sourceIndex.insert("b", {"b", 5, "y"});
    d.sourceIndex.insert("a", {"a", 0, "x"});
    d.updatedAt = QDateTime::fromMSecsSinceEpoch(1767603600123, Qt::UTC);
    d.isFinal = true;
    d.status = MeetingSummaryStatus::finished;
    EXPECT_EQ(json(d, KeyOrder::sorted),
              R"({"content":{"actionItems":[{"deadline":"周五","id":"a1","owner":"Alex",)"
              R"("sourceRefs":[{"segmentID":"a","startSeconds":0}],"text":"t"}],"currentState":[],"decisions":[],)"
              R"("openQuestions":[],"overview":[],"personalItems":[]},"isFinal":true,"promptVersion":"2026-08-31-v1",)"
              R"("recordID":"r1","schemaVersion":1,"sourceIndex":{"a":{"id":"a","startSeconds":0,"text":"x"},)"
              R"("b":{"id":"b","startSeconds":5,"text":"y"}},"status":"finished","transcriptFileName":"会议.md",)"
              R"("updatedAt":1767603600123})");
}

TEST(SummaryJSONTest, EscapesOnlyWhatTheRuleSays)
{
    const struct {
        QString text;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("a/b"), R"("a\/b")"},
        {QStringLiteral("say \"hi\""), R"("say \"hi\"")"},
        {QStringLiteral("C:\\dir"), R"("C:\\dir")"},
        {QStringLiteral("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        {QString(QChar(0)) + QChar(0x01) + QChar(0x0B) + QChar(0x1F), R"("\u0000\u0001\u000b\u001f")"},
        {QStringLiteral("del\x7F"), "\"del\x7F\""},
        {QStringLiteral("会议纪要"), "\"会议纪要\""},
        {QStringLiteral("ok 😀"), "\"ok \xF0\x9F\x98\x80\""},
        {QString(QChar(0x2028)), "\"\xE2\x80\xA8\""},
    };
    for (const auto& c : cases) {
        const QByteArray written = json(SummarySourceRef{c.text, 0});
        EXPECT_EQ(written, R"({"segmentID":)" + c.written + R"(,"startSeconds":0})") << c.text.toStdString();
        // Reading every escaped form back must give the original text.
        EXPECT_EQ(SummaryJSON::read<SummarySourceRef>(written).value().segmentID, c.text) << c.text.toStdString();
    }

    // A lone surrogate is not text: nothing is written.
    EXPECT_FALSE(SummaryJSON::write(SummarySourceRef{QString(QChar(0xD83D)), 0}));
    // A low surrogate at the start, even with text after it, also makes write return nothing.
    EXPECT_FALSE(SummaryJSON::write(SummarySourceRef{QString(QChar(0xDE00)) + "x", 0}));
}

// A null or absent optional reads as nullopt, and unknown members such as priority and model are
// ignored. A fractional updatedAt is rounded to the nearest millisecond: .6 rounds 123 up to 124.
TEST(SummaryJSONTest, ReadsOptionalMembersAsAbsentOrNullAndIgnoresUnknownOnes)
{
    const auto item = SummaryJSON::read<SummaryActionItem>(
        R"({"id":"a","text":"t","owner":null,"sourceRefs":[],"priority":"high","deadline":"明天"})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->owner, std::nullopt);
    EXPECT_EQ(item->deadline, QStringLiteral("明天"));

    const auto req = SummaryJSON::read<SummarizeRequest>(
        R"({"requestID":"r","previous":null,"previousSourceIDs":[],"segments":[],"targetLanguage":"French",)"
        R"("aliases":[],"final":true,"schemaVersion":1,"promptVersion":"p","model":"x"})");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->previous, std::nullopt);
    EXPECT_TRUE(req->final);

    const auto doc = SummaryJSON::read<MeetingSummaryDocument>(
        R"({"recordID":"r","transcriptFileName":"t.md","content":{"overview":[],"currentState":[],"decisions":[],)"
        R"("actionItems":[],"personalItems":[],"openQuestions":[]},"sourceIndex":{},"processedThrough":null,)"
        R"("schemaVersion":1,"promptVersion":"p","updatedAt":1767603600123.6,"isFinal":false,"status":"interrupted"})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->processedThrough, std::nullopt);
    EXPECT_EQ(doc->sourceFingerprint, std::nullopt);
    EXPECT_EQ(doc->updatedAt.toMSecsSinceEpoch(), 1767603600124);
    EXPECT_EQ(doc->status, MeetingSummaryStatus::interrupted);
}

TEST(SummaryJSONTest, RefusesValuesThatBreakTheirType)
{
    const QByteArray content = R"({"overview":[],"currentState":[],"decisions":[],"actionItems":[],)"
                               R"("personalItems":[],"openQuestions":[]})";
    const QByteArray document = R"({"recordID":"r","transcriptFileName":"t.md","content":)" + content
        + R"(,"sourceIndex":{},"schemaVersion":1,"promptVersion":"p","updatedAt":5,"isFinal":false,"status":"active"})";
    // Both unmodified texts must read, so each refusal below comes from its single edit.
    ASSERT_TRUE(SummaryJSON::read<MeetingSummaryContent>(content));
    ASSERT_TRUE(SummaryJSON::read<MeetingSummaryDocument>(document));

    QByteArray withoutQuestions = content;
    withoutQuestions.replace(R"(,"openQuestions":[])", "");
    QByteArray capitalStatus = document;
    capitalStatus.replace(R"("status":"active")", R"("status":"Active")");
    QByteArray unknownStatus = document;
    unknownStatus.replace(R"("status":"active")", R"("status":"paused")");
    QByteArray textDate = document;
    textDate.replace(R"("updatedAt":5)", R"("updatedAt":"5")");

    // A required list that is missing makes the whole content unreadable.
    EXPECT_FALSE(SummaryJSON::read<MeetingSummaryContent>(withoutQuestions));
    // Status texts are matched exactly, so "Active" and the unknown "paused" are both refused.
    EXPECT_FALSE(SummaryJSON::read<MeetingSummaryDocument>(capitalStatus));
    EXPECT_FALSE(SummaryJSON::read<MeetingSummaryDocument>(unknownStatus));
    EXPECT_FALSE(SummaryJSON::read<MeetingSummaryDocument>(textDate));
    // startSeconds must be an integer: both 1.5 and the string "1" are refused.
    EXPECT_FALSE(SummaryJSON::read<SummarySourceSegment>(R"({"id":"s","startSeconds":1.5,"text":"x"})"));
    EXPECT_FALSE(SummaryJSON::read<SummarySourceSegment>(R"({"id":"s","startSeconds":"1","text":"x"})"));
    EXPECT_FALSE(SummaryJSON::read<SummarySourceSegment>(R"({"id":"s","startSeconds":1})"));
    // text is required and may not be null, while owner may be absent or null but not a number.
    EXPECT_FALSE(SummaryJSON::read<SummarySourceSegment>(R"({"id":"s","startSeconds":1,"text":null})"));
    EXPECT_FALSE(SummaryJSON::read<SummaryActionItem>(R"({"id":"a","text":"t","owner":5,"sourceRefs":[]})"));
    EXPECT_FALSE(SummaryJSON::read<SummaryBlock>(R"({"id":"b","text":"t","sourceRefs":[{"segmentID":"s"}]})"));
    // Trailing content after the value, or a second top-level value, makes the read fail.
    EXPECT_FALSE(SummaryJSON::read<SummarySourceSegment>(R"({"id":"s","startSeconds":1,"text":"x"} trailing)"));
    EXPECT_FALSE(SummaryJSON::read<QList<SummarySourceSegment>>(R"([{"id":"s","startSeconds":1,"text":"x"}],[])"));
    // Consent texts and the two raw-value conversions are case-sensitive as well.
    EXPECT_FALSE(SummaryJSON::read<MeetingSummaryConsent>(R"("Enabled")"));
    EXPECT_EQ(meetingSummaryConsentFromRawValue(u"ENABLED"), std::nullopt);
    EXPECT_EQ(meetingSummaryStatusFromRawValue(u"Finished"), std::nullopt);
}

} // namespace
