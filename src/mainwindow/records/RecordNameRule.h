#pragma once
// The rename dialog's text as a record name: "/", ":", "\", line feed,
// carriage return and tab each become one space, then white space is trimmed
// from both ends. The destination is "<name>.md" beside the record; none when
// the cleaned name is empty or equals the record's title.
#include "session/records/TranscriptFile.h"

#include <QString>

#include <optional>

namespace RecordNameRule {
QString clean(const QString& typed);
std::optional<QString> destination(const TranscriptFile& record, const QString& typed);
} // namespace RecordNameRule
