/*
 * Runs the answer checks one after another and returns at the first failure. Segment IDs from
 * earlier requests only count as known, while the current request's segments are also indexed by
 * ID so that references can be checked against their start times.
 */
#include "summaries/validation/MeetingSummaryValidation.h"

#include "summaries/validation/SummaryAliasMatcher.h"
#include "summaries/model/SummaryJSON.h"

namespace MeetingSummaryValidation {

namespace {

using Error = MeetingSummaryValidationError;

// Caps per section: overview 2, current state 8, and 20 for each other list.
bool exceedsCaps(const MeetingSummaryContent& c)
{
    return c.overview.size() > maxOverviewItems || c.currentState.size() > maxCurrentStateItems
        || c.decisions.size() > maxListItems || c.actionItems.size() > maxListItems
        || c.personalItems.size() > maxListItems || c.openQuestions.size() > maxListItems;
}

std::optional<Error> checkItems(const MeetingSummaryContent& c, const QSet<QString>& known,
                                const QHash<QString, SummarySourceSegment>& current)
{
    // Action items have their own type, so they are checked after the five block sections.
    for (const QList<SummaryBlock>* section :
         {&c.overview, &c.currentState, &c.decisions, &c.personalItems, &c.openQuestions}) {
        for (const SummaryBlock& item : *section) {
            if (auto error = validate(item.text, item.sourceRefs, known, current))
                return error;
        }
    }
    for (const SummaryActionItem& item : c.actionItems) {
        if (auto error = validate(item.text, item.sourceRefs, known, current))
            return error;
    }
    return std::nullopt;
}

// Only references to this request's segments at a matching start second count. A reference known
// only from an earlier request, or given at another time, gives no evidence.
bool hasAliasEvidence(const SummaryBlock& item, const SummarizeRequest& request,
                      const QHash<QString, SummarySourceSegment>& current)
{
    for (const SummarySourceRef& ref : item.sourceRefs) {
        const auto segment = current.constFind(ref.segmentID);
        if (segment == current.cend() || segment->startSeconds != ref.startSeconds)
            continue;
        if (SummaryAliasMatcher::givesEvidence(segment->text, request.aliases))
            return true;
    }
    return false;
}

} // namespace

std::optional<MeetingSummaryValidationError> validate(const SummarizeResponse& response,
                                                      const SummarizeRequest& request)
{
    if (response.schemaVersion != request.schemaVersion || response.promptVersion != request.promptVersion)
        return Error::versionMismatch;

    QHash<QString, SummarySourceSegment> current;
    // Known IDs are the earlier requests' plus this request's; current holds only this request's
    // segments.
    QSet<QString> known(request.previousSourceIDs.cbegin(), request.previousSourceIDs.cend());
    for (const SummarySourceSegment& segment : request.segments) {
        current.insert(segment.id, segment);
        known.insert(segment.id);
    }

    // processedThrough must name the request's last segment, and a request without segments always
    // fails here.
    if (request.segments.isEmpty() || response.processedThrough != request.segments.last().id)
        return Error::invalidProcessedThrough;

    // The size cap of 20480 bytes applies to the encoded JSON.
    const std::optional<QByteArray> written = SummaryJSON::write(response.content);
    if (!written || written->size() > maxContentBytes)
        return Error::contentTooLarge;

    if (exceedsCaps(response.content))
        return Error::sectionLimitExceeded;

    if (auto error = checkItems(response.content, known, current))
        return error;

    for (const SummaryBlock& item : response.content.personalItems) {
        // A personal item equal to one in the previous summary is carried over and needs no new
        // evidence. Every other one must be backed by an alias in this request.
        if (request.previous && request.previous->personalItems.contains(item))
            continue;
        if (!hasAliasEvidence(item, request, current))
            return Error::personalItemWithoutAliasEvidence;
    }
    return std::nullopt;
}

std::optional<MeetingSummaryValidationError> validate(const QString& text, const QList<SummarySourceRef>& refs,
                                                      const QSet<QString>& knownSourceIDs,
                                                      const QHash<QString, SummarySourceSegment>& currentSegments)
{
    if (refs.isEmpty())
        return Error::missingSourceReference;
    // Measured in UTF-8 bytes, so 1024 bytes can hold fewer than 1024 characters.
    if (text.toUtf8().size() > maxItemTextBytes)
        return Error::itemTextTooLarge;
    // Every reference is checked for being known before any time is compared, so an unknown
    // reference is reported ahead of a time mismatch.
    for (const SummarySourceRef& ref : refs) {
        if (!knownSourceIDs.contains(ref.segmentID))
            return Error::unknownSourceReference;
    }
    for (const SummarySourceRef& ref : refs) {
        const auto segment = currentSegments.constFind(ref.segmentID);
        if (segment != currentSegments.cend() && segment->startSeconds != ref.startSeconds)
            return Error::sourceReferenceTimeMismatch;
    }
    return std::nullopt;
}

} // namespace MeetingSummaryValidation
