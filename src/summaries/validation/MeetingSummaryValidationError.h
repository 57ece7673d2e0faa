#pragma once
// Why an answer of the summarize endpoint was refused (the first failed check).
#include <QString>

enum class MeetingSummaryValidationError {
    versionMismatch,                  // schema or prompt version differs from the request's
    contentTooLarge,                  // the content written as JSON exceeds 20480 bytes
    sectionLimitExceeded,             // a section holds more items than its cap
    itemTextTooLarge,                 // an item's text exceeds 1024 bytes of UTF-8
    missingSourceReference,           // an item has no source reference
    unknownSourceReference,           // a reference to a segment the request does not know
    sourceReferenceTimeMismatch,      // a reference to a current segment with another start second
    invalidProcessedThrough,          // no segments, or not the id of the last segment
    personalItemWithoutAliasEvidence, // a new personal item no segment of the request backs
};

// The case name ("contentTooLarge").
QString description(MeetingSummaryValidationError error);
