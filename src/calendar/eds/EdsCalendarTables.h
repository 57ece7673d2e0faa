#pragma once
// How iCalendar values and the stored consent become the calendar subsystem's
// states. Pure functions.
#include "calendar/CalendarParticipationStatus.h"
#include "calendar/CalendarProviderAuthorization.h"
#include "calendar/DesktopCalendarRawStatus.h"

#include <QString>

#include <optional>

namespace EdsCalendarTables {

// An event's STATUS value (absent: none). CONFIRMED, TENTATIVE and CANCELLED
// map to their cases, anything else to `none`. Case-insensitive.
DesktopCalendarRawStatus rawStatus(const std::optional<QString>& status);

// An ATTENDEE's PARTSTAT parameter (absent: none). NEEDS-ACTION, and no
// PARTSTAT at all (the iCalendar default), is `needsAction`; ACCEPTED,
// DECLINED and TENTATIVE map to their cases; anything else (DELEGATED,
// COMPLETED, IN-PROCESS, extensions) is `unknown`. Case-insensitive.
CalendarParticipationStatus participation(const std::optional<QString>& partstat);

// The access state from the stored consent ("granted", "denied", or none
// when the user has not answered) and whether the calendar service could be
// reached. An unknown stored text counts as `restricted`.
CalendarProviderAuthorization authorization(const std::optional<QString>& consent, bool serviceReachable);

// The number a state is logged as: 0 notDetermined, 1 restricted, 2 denied,
// 3 authorized (needsReconnect, never a provider's answer, logs as 1).
long statusNumber(CalendarProviderAuthorization authorization);

} // namespace EdsCalendarTables
