#pragma once
// The body of one call of the service's summarize endpoint.
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/MeetingSummaryVersion.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SummarizeRequest {
    QString requestID; // a fresh lower-case UUID; also the header "x-request-id"
    std::optional<MeetingSummaryContent> previous; // the summary so far; none when it is empty
    QStringList previousSourceIDs; // the segments `previous` refers to, sorted, each once
    QList<SummarySourceSegment> segments; // new segments, oldest first
    QString targetLanguage; // English name of the segments' language ("Simplified Chinese")
    QStringList aliases;    // the user's names (MeetingSummaryPreferences::normalizedAliases)
    bool final = false;     // carries every remaining segment of an ended meeting
    qint64 schemaVersion = MeetingSummaryVersion::schema;
    QString promptVersion = MeetingSummaryVersion::prompt();

    bool operator==(const SummarizeRequest&) const = default;
};
