#pragma once
// Which stored summaries the records page offers to re-run, and which
// document it shows for a record.
//
// A re-run rebuilds the summary from the stored source segments, or, for the
// meeting that just ended, from what the summary coordinator still holds. So a
// stored summary is retryable when it failed or was interrupted and either it
// keeps source segments or the coordinator's snapshot holds that record in the
// failed state. A summary that keeps only a fingerprint has nothing to rebuild
// from otherwise.
#include "summaries/coordinator/MeetingSummaryCoordinatorSnapshot.h"
#include "summaries/model/MeetingSummaryDocument.h"

#include <optional>

namespace RecordRetryRule {
bool retryable(const MeetingSummaryDocument& stored,
               const std::optional<MeetingSummaryCoordinatorSnapshot>& snapshot);
// The snapshot's document when it is the same record's, else the stored one.
const MeetingSummaryDocument& shown(const MeetingSummaryDocument& stored,
                                    const std::optional<MeetingSummaryCoordinatorSnapshot>& snapshot);
} // namespace RecordRetryRule
