/*
 * Copies one desktop calendar event into a candidate, keying each per-source map by the macOS
 * source, the value that stands for the desktop's own calendars.
 */
#include "calendar/DesktopCalendarEventMapper.h"

namespace DesktopCalendarEventMapper {

CalendarEventCandidate map(const DesktopCalendarRawEvent& raw)
{
    CalendarEventCandidate candidate;
    candidate.providerEventIDs.insert(CalendarSource::macOS, raw.eventID);
    candidate.sourceCalendarIDs.insert(CalendarSource::macOS, raw.calendarID);
    candidate.sourceNames.insert(CalendarSource::macOS, raw.calendarTitle);
    candidate.title = raw.title;
    candidate.startDate = raw.startDate;
    candidate.endDate = raw.endDate;
    for (const QString& name : raw.attendeeDisplayNames) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            candidate.attendeeNames.append(trimmed);
    }
    candidate.participationStatus = raw.currentUserStatus;
    candidate.isAllDay = raw.isAllDay;
    // Only the raw cancelled status marks the candidate cancelled; every other raw status leaves
    // it false.
    candidate.isCancelled = raw.status == DesktopCalendarRawStatus::cancelled;
    // Exactly one source, matching the single key in each per-source map above.
    candidate.sources = {CalendarSource::macOS};
    return candidate;
}

} // namespace DesktopCalendarEventMapper
