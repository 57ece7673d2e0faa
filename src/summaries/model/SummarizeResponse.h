#pragma once
// The body of a successful summarize answer. Never used before
// MeetingSummaryValidation has accepted it for its request.
#include "summaries/model/MeetingSummaryContent.h"

#include <QString>
#include <QtGlobal>

struct SummarizeResponse {
    MeetingSummaryContent content; // the whole summary after the request
    QString processedThrough;      // id of the request's last segment
    qint64 schemaVersion = 0;      // must equal the request's
    QString promptVersion;         // must equal the request's

    bool operator==(const SummarizeResponse&) const = default;
};
