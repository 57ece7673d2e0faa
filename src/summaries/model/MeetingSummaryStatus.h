#pragma once
// Where a meeting record's summary stands, written as its text.
#include <QString>
#include <QStringView>

#include <optional>

enum class MeetingSummaryStatus {
    active,      // "active": the meeting runs; incremental summaries are made
    finalizing,  // "finalizing": the meeting ended; final requests are under way
    finished,    // "finished": the final summary is complete
    failed,      // "failed": a request or save failed; may be summarised again
    interrupted, // "interrupted": a stored active or finalizing summary read back
};

QString rawValue(MeetingSummaryStatus status);
// Exactly the five texts above (letter case included); none for any other.
std::optional<MeetingSummaryStatus> meetingSummaryStatusFromRawValue(QStringView text);
