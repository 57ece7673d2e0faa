/*
 * Builds summary requests, responses and content around three fixed transcript segments for the
 * summary tests. It also gives googletest PrintTo overloads, so failing expectations print an
 * error's description. request() defaults to threeSegments() and the alias "Alex", answerFor()
 * turns a request and its content into a response the request accepts, and sampleContent() cites
 * those same segments, so the three fit together.
 */
#pragma once
// Small builders and printers shared by the summary tests.
#include "summaries/client/MeetingSummaryClientError.h"
#include "summaries/validation/MeetingSummaryValidationError.h"
#include "summaries/model/SummarizeRequest.h"
#include "summaries/model/SummarizeResponse.h"
#include "summaries/model/SummaryJSON.h"

#include <QString>

#include <ostream>

// googletest picks these overloads up when it prints these error values in failed assertions.
inline void PrintTo(const MeetingSummaryClientError& error, std::ostream* os)
{
    *os << error.description().toStdString();
}

inline void PrintTo(MeetingSummaryValidationError error, std::ostream* os)
{
    *os << description(error).toStdString();
}

namespace SummaryFixtures {

inline SummarySourceRef refTo(const SummarySourceSegment& segment)
{
    return {segment.id, segment.startSeconds};
}

inline SummaryBlock block(const QString& id, const QString& text, const QList<SummarySourceRef>& refs)
{
    return {id, text, refs};
}

// Three segments, the second naming the alias "Alex".
inline QList<SummarySourceSegment> threeSegments()
{
    return {{QStringLiteral("seg-a"), 0, QStringLiteral("我们开始评审发布计划")},
            {QStringLiteral("seg-b"), 12, QStringLiteral("Alex, please check the release notes")},
            {QStringLiteral("seg-c"), 31, QStringLiteral("发布定在周五")}};
}

inline SummarizeRequest request(const QList<SummarySourceSegment>& segments = threeSegments(),
                                const QStringList& aliases = {QStringLiteral("Alex")})
{
    SummarizeRequest r;
    // The request id is fixed, and the schema and prompt versions keep SummarizeRequest's
    // defaults, which answerFor() echoes.
    r.requestID = QStringLiteral("5b0c8a43-6f1e-4f0a-9d64-0f6f1c3b9a21");
    r.segments = segments;
    r.targetLanguage = QStringLiteral("Simplified Chinese");
    r.aliases = aliases;
    return r;
}

// An answer that the request accepts: it echoes the versions and the last id.
inline SummarizeResponse answerFor(const SummarizeRequest& r, const MeetingSummaryContent& content)
{
    // processedThrough is the last segment's id, or a null string when there are no segments.
    return {content, r.segments.isEmpty() ? QString() : r.segments.last().id, r.schemaVersion, r.promptVersion};
}

// A small valid content for threeSegments().
inline MeetingSummaryContent sampleContent()
{
    const auto s = threeSegments();
    MeetingSummaryContent c;
    // Each block cites the segment it rests on: the overview cites seg-a, the decision seg-c, and
    // the action item (owner "Alex") and the personal item seg-b, the segment that names the
    // alias.
    c.overview = {block(QStringLiteral("o1"), QStringLiteral("发布计划评审"), {refTo(s[0])})};
    c.decisions = {block(QStringLiteral("d1"), QStringLiteral("周五发布"), {refTo(s[2])})};
    c.actionItems = {{QStringLiteral("a1"), QStringLiteral("检查发布说明"), QStringLiteral("Alex"), std::nullopt,
                      {refTo(s[1])}}};
    c.personalItems = {block(QStringLiteral("p1"), QStringLiteral("你需要检查发布说明"), {refTo(s[1])})};
    return c;
}

inline QByteArray json(const auto& value, SummaryJSON::KeyOrder order = SummaryJSON::KeyOrder::declared)
{
    // Uses the declared key order unless the caller asks for another; value() unwraps the write
    // result.
    return SummaryJSON::write(value, order).value();
}

} // namespace SummaryFixtures
