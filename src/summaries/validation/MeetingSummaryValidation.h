#pragma once
// The checks every summarize answer passes before it is used: it belongs to
// the request's versions, covers exactly the request's segments, stays small,
// keeps to the section caps, rests every item on segments the service was
// shown (at their times), and backs every new personal item by a segment of
// the request that names one of the user's aliases.
//
// Pure functions of the answer and the request; any thread.
#include "summaries/validation/MeetingSummaryValidationError.h"
#include "summaries/model/SummarizeRequest.h"
#include "summaries/model/SummarizeResponse.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace MeetingSummaryValidation {

inline constexpr qsizetype maxContentBytes = 20480;
inline constexpr qsizetype maxItemTextBytes = 1024;
inline constexpr qsizetype maxOverviewItems = 2;
inline constexpr qsizetype maxCurrentStateItems = 8;
inline constexpr qsizetype maxListItems = 20; // decisions, action items, personal items, open questions

// None when `response` is a valid answer to `request`; otherwise the error of
// the first failed check, in this order: versions, coverage, size, caps, the
// items (overview, current state, decisions, personal items, open questions,
// then action items), alias evidence for new personal items. Content that
// cannot be written as JSON (ill-formed text) cannot be measured and fails as
// contentTooLarge.
std::optional<MeetingSummaryValidationError> validate(const SummarizeResponse& response,
                                                      const SummarizeRequest& request);

// The check of one item: references present, text within 1024 bytes, every
// reference known, then every reference to a current segment at that
// segment's start second (references known only from earlier requests are not
// compared).
std::optional<MeetingSummaryValidationError> validate(const QString& text, const QList<SummarySourceRef>& refs,
                                                      const QSet<QString>& knownSourceIDs,
                                                      const QHash<QString, SummarySourceSegment>& currentSegments);

} // namespace MeetingSummaryValidation
