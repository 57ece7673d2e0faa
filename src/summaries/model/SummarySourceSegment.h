#pragma once
// One piece of translated transcript offered to the summary service.
#include <QString>
#include <QtGlobal>

struct SummarySourceSegment {
    // The caption chunk's UUID in lower case; pieces of an over-long segment
    // carry identifiers derived from it.
    QString id;
    // Whole seconds from the meeting's start to the chunk's creation.
    qint64 startSeconds = 0;
    // The chunk's translation, trimmed, never empty.
    QString text;

    bool operator==(const SummarySourceSegment&) const = default;
};
