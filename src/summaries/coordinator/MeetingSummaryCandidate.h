#pragma once
// One caption chunk offered for the final summary when captions stop; the
// session builds them and MeetingSummaryLifecycleBuffer turns them into segments.
#include <QDateTime>
#include <QString>

#include <optional>

struct MeetingSummaryCandidate {
    QString id; // the chunk's lower-case UUID
    QDateTime createdAt;
    std::optional<QString> preferredText; // the finished translation
    QString fallbackText;                 // the source text

    bool operator==(const MeetingSummaryCandidate&) const = default;
};
