#pragma once
// Which calendar events are offered as meetings, and in which order. Pure
// functions: no state, no threads; only Unicode normalisation, case mapping
// and calendar arithmetic.
#include "calendar/CalendarEventCandidate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>

namespace CalendarCandidatePolicy {

// Drops events that are no meeting the user attends (blank title, all-day,
// cancelled, declined), merges the copies of one meeting (same fingerprint)
// and orders the rest: in progress, upcoming, ended today, earlier; by start
// within each, then by fingerprint. Day boundaries are those of `zone`.
QList<CalendarEventCandidate> process(const QList<CalendarEventCandidate>& events, const QDateTime& now,
                                      const QTimeZone& zone);

// The comparison form of a title or name: NFKC, lower-cased the same way on
// every machine, split at every character whose first code point is white
// space, the runs between joined with single spaces.
QString normalizedTitle(QStringView text);

// "<normalised title>|<start minute>|<end minute>", minutes since 1970
// truncated toward zero (so seconds inside a minute do not count).
QString fingerprint(const CalendarEventCandidate& candidate);

// The names trimmed, without empty ones and without repeats of a normalised
// name; each person keeps the first written form.
QStringList uniqueNames(const QStringList& names);

// The bucket `process` orders by: 0 in progress, 1 upcoming, 2 ended today
// (on or after `startOfToday`), 3 ended before today.
int bucket(const CalendarEventCandidate& candidate, const QDateTime& now, const QDateTime& startOfToday);

// The first instant of the day containing `instant` in `zone`.
QDateTime startOfDay(const QDateTime& instant, const QTimeZone& zone);

} // namespace CalendarCandidatePolicy
