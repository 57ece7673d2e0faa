#pragma once
// What the summary coordinator reports after each of its changes; the session
// compares snapshots and ignores unchanged ones.
#include "summaries/coordinator/CoordinatorState.h"
#include "summaries/model/MeetingSummaryDocument.h"

#include <QSet>
#include <QString>

#include <optional>

struct MeetingSummaryCoordinatorSnapshot {
    CoordinatorState state;
    std::optional<MeetingSummaryDocument> document;
    qsizetype pendingCount = 0;
    bool isRequestInFlight = false;
    std::optional<QString> lastError;
    QSet<QString> workingRecordIDs; // records whose summary is still in progress

    bool operator==(const MeetingSummaryCoordinatorSnapshot&) const = default;
};
