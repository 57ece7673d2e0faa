/*
 * Builds a summarize request from the previous summary, its referenced ids, the language and the
 * aliases, plus the longest fitting prefix of the pending segments. It encodes the empty request
 * once and each segment once, then adds the sizes up instead of encoding each candidate request.
 */
#include "summaries/coordinator/SummaryRequestBuilder.h"

#include "summaries/coordinator/SummarySegmentRules.h"
#include "summaries/model/SummaryJSON.h"

#include <QUuid>

namespace SummaryRequestBuilder {

QString freshRequestID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

std::optional<SummarizeRequest> build(bool final, const MeetingSummaryDocument& document,
                                      const QList<SummarySourceSegment>& pending, const QString& targetLanguage,
                                      const QStringList& aliases)
{
    if (pending.isEmpty())
        return std::nullopt;
    SummarizeRequest request;
    request.requestID = freshRequestID();
    if (!document.content.isEmpty())
        request.previous = document.content;
    request.previousSourceIDs = SummarySegmentRules::referencedSourceIDs(document.content);
    request.targetLanguage = targetLanguage;
    request.aliases = aliases;
    request.final = false;

    // The request with an empty segment list, "[]", and final false; a
    // request with `final` true is one byte shorter ("true" for "false").
    const std::optional<QByteArray> frame = SummaryJSON::write(request);
    if (!frame)
        return std::nullopt;
    // The two bytes of the empty list "[]" are taken out here and added back in listBytes.
    const qsizetype frameBytes = frame->size() - 2;

    qsizetype taken = 0;
    qsizetype segmentBytes = 0; // the members' bytes without brackets and commas
    for (const SummarySourceSegment& segment : pending) {
        const std::optional<QByteArray> encoded = SummaryJSON::write(segment);
        if (!encoded)
            break;
        const qsizetype count = taken + 1;
        // Example: a third segment of 100 bytes after two that total 300 gives 2 + 300 + 100 + 2
        // commas = 404 bytes.
        const qsizetype listBytes = 2 + segmentBytes + encoded->size() + (count - 1);
        if (listBytes > maxSegmentsBytes)
            break;
        const bool carriesAll = count == pending.size();
        // Only a request carrying every segment is final, so the one-byte saving counts only then.
        const qsizetype requestBytes = frameBytes + listBytes - (final && carriesAll ? 1 : 0);
        if (requestBytes > maxRequestBytes)
            break;
        segmentBytes += encoded->size();
        taken = count;
    }
    if (taken == 0)
        return std::nullopt;
    request.segments = pending.first(taken);
    // A final request that cannot carry everything goes out as non-final, leaving the rest for
    // later requests.
    request.final = final && taken == pending.size();
    return request;
}

} // namespace SummaryRequestBuilder
