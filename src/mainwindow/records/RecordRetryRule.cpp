/*
 * Compares a stored summary with the coordinator's snapshot by record ID to decide whether a
 * re-run is offered and which document is shown.
 */
#include "mainwindow/records/RecordRetryRule.h"

namespace RecordRetryRule {

namespace {
bool holds(const MeetingSummaryDocument& stored, const std::optional<MeetingSummaryCoordinatorSnapshot>& snapshot)
{
    // Holds only when a snapshot exists, carries a document, and that document has the stored
    // record's ID.
    return snapshot && snapshot->document && snapshot->document->recordID == stored.recordID;
}
} // namespace

bool retryable(const MeetingSummaryDocument& stored, const std::optional<MeetingSummaryCoordinatorSnapshot>& snapshot)
{
    if (stored.status != MeetingSummaryStatus::failed && stored.status != MeetingSummaryStatus::interrupted)
        return false;
    if (!stored.sourceIndex.isEmpty())
        return true;
    // Without stored segments, only the coordinator's failed snapshot of this same record can
    // supply the source.
    return holds(stored, snapshot) && snapshot->state.is(CoordinatorState::Kind::failed);
}

const MeetingSummaryDocument& shown(const MeetingSummaryDocument& stored,
                                    const std::optional<MeetingSummaryCoordinatorSnapshot>& snapshot)
{
    // The returned reference points into either argument, so the caller must keep both alive while
    // using it.
    return holds(stored, snapshot) ? *snapshot->document : stored;
}

} // namespace RecordRetryRule
