/*
 * Turns the chunks not yet handed over at stop into the meeting's last segments, and records each
 * emitted id so that a later call skips it.
 */
#include "summaries/coordinator/MeetingSummaryLifecycleBuffer.h"

QList<SummarySourceSegment> MeetingSummaryLifecycleBuffer::finalize(const QList<MeetingSummaryCandidate>& candidates)
{
    QList<SummarySourceSegment> segments;
    for (const MeetingSummaryCandidate& candidate : candidates) {
        const QString text = candidate.preferredText.value_or(candidate.fallbackText).trimmed();
        if (text.isEmpty() || emittedIDs.contains(candidate.id))
            continue;
        emittedIDs.insert(candidate.id);
        const qint64 milliseconds = startedAt.msecsTo(candidate.createdAt);
        // Example: a chunk 2500 ms after startedAt starts at second 2, and one 999 ms after starts
        // at 0.
        segments.append({candidate.id, milliseconds > 0 ? milliseconds / 1000 : 0, text});
    }
    return segments;
}
