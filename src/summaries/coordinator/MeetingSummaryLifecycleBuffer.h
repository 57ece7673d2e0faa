#pragma once
// The caption session's record of what it handed to the meeting summary, and
// the stop-time leftovers: finalize() turns the chunks never handed over into
// the meeting's last segments. A plain value, used on the main thread.
#include "summaries/coordinator/MeetingSummaryCandidate.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

struct MeetingSummaryLifecycleBuffer {
    QDateTime startedAt;   // origin of every segment's startSeconds
    QSet<QString> emittedIDs; // chunk ids already handed over (while running, and by finalize)

    // In candidate order: the preferred text when present (even blank), else
    // the fallback, trimmed; a blank text gives no segment and records no id;
    // an id already emitted gives none either. startSeconds: whole seconds
    // from startedAt, truncated, and 0 for a chunk older than the start.
    QList<SummarySourceSegment> finalize(const QList<MeetingSummaryCandidate>& candidates);
};
