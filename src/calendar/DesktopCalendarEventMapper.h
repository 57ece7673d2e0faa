#pragma once
// Turns a raw event of the desktop's calendar into a candidate. Pure.
#include "calendar/CalendarEventCandidate.h"
#include "calendar/DesktopCalendarRawEvent.h"

namespace DesktopCalendarEventMapper {

// Attendee names are trimmed and blank ones dropped; order and repeats are
// kept (the candidate policy removes repeats). The title is kept as written.
CalendarEventCandidate map(const DesktopCalendarRawEvent& raw);

} // namespace DesktopCalendarEventMapper
