#pragma once
// The stored summary of one meeting record: the whole content of the record's
// sidecar file.
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/MeetingSummaryStatus.h"
#include "summaries/model/MeetingSummaryVersion.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

struct MeetingSummaryDocument {
    QString recordID;           // lower-case UUID of the record; the sidecar's file name
    QString transcriptFileName; // the record's Markdown transcript, set by the store on save
    MeetingSummaryContent content;
    // The segments of every accepted request, by id.
    QMap<QString, SummarySourceSegment> sourceIndex;
    std::optional<QString> processedThrough; // of the last accepted answer
    qint64 schemaVersion = MeetingSummaryVersion::schema;
    QString promptVersion = MeetingSummaryVersion::prompt();
    std::optional<QString> sourceFingerprint; // lower-case hex SHA-256 of the transcript
    QDateTime updatedAt; // stored as milliseconds since 1970 UTC (millisecond precision)
    bool isFinal = false;
    MeetingSummaryStatus status = MeetingSummaryStatus::active;

    bool operator==(const MeetingSummaryDocument&) const = default;
};
