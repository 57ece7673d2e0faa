#pragma once
// The user's name aliases as requests carry them.
#include <QString>
#include <QStringList>

namespace MeetingSummaryPreferences {

// The aliases in `text` (one per line; a line ends at U+000A–U+000D, U+0085,
// U+2028 or U+2029): each line trimmed of white space, in input order, at most
// ten. A line is skipped when its key (SummaryAliasMatcher::key) is empty or
// was seen on an earlier line, or when the trimmed line is over 128 bytes in
// UTF-8.
QStringList normalizedAliases(const QString& text);

inline constexpr int maxAliases = 10;
inline constexpr qsizetype maxAliasBytes = 128;

} // namespace MeetingSummaryPreferences
