/*
 * Maps iCalendar STATUS and PARTSTAT texts and the stored consent text onto the subsystem's enums,
 * and gives each access state the number the logs print. STATUS and PARTSTAT texts are trimmed and
 * upper-cased before the comparison, so " accepted " matches ACCEPTED.
 */
#include "calendar/eds/EdsCalendarTables.h"

#include "calendar/eds/CalendarConsent.h"

namespace EdsCalendarTables {

DesktopCalendarRawStatus rawStatus(const std::optional<QString>& status)
{
    if (!status)
        return DesktopCalendarRawStatus::none;
    const QString value = status->trimmed().toUpper();
    if (value == u"CONFIRMED")
        return DesktopCalendarRawStatus::confirmed;
    if (value == u"TENTATIVE")
        return DesktopCalendarRawStatus::tentative;
    if (value == u"CANCELLED")
        return DesktopCalendarRawStatus::cancelled;
    return DesktopCalendarRawStatus::none;
}

CalendarParticipationStatus participation(const std::optional<QString>& partstat)
{
    // An absent PARTSTAT gives needsAction, while an unrecognised one such as DELEGATED gives
    // unknown; the two cases stay apart.
    if (!partstat)
        return CalendarParticipationStatus::needsAction;
    const QString value = partstat->trimmed().toUpper();
    if (value == u"NEEDS-ACTION")
        return CalendarParticipationStatus::needsAction;
    if (value == u"ACCEPTED")
        return CalendarParticipationStatus::accepted;
    if (value == u"DECLINED")
        return CalendarParticipationStatus::declined;
    if (value == u"TENTATIVE")
        return CalendarParticipationStatus::tentative;
    return CalendarParticipationStatus::unknown;
}

CalendarProviderAuthorization authorization(const std::optional<QString>& consent, bool serviceReachable)
{
    // Consent is compared exactly, without trimming or case folding: a stored "Granted" or an
    // empty text falls through to restricted.
    if (!consent)
        return CalendarProviderAuthorization::notDetermined;
    if (*consent == CalendarConsent::denied())
        return CalendarProviderAuthorization::denied;
    if (*consent == CalendarConsent::granted())
        return serviceReachable ? CalendarProviderAuthorization::authorized : CalendarProviderAuthorization::restricted;
    return CalendarProviderAuthorization::restricted;
}

long statusNumber(CalendarProviderAuthorization authorization)
{
    switch (authorization) {
    case CalendarProviderAuthorization::notDetermined:
        return 0;
    case CalendarProviderAuthorization::restricted:
    case CalendarProviderAuthorization::needsReconnect:
        return 1;
    case CalendarProviderAuthorization::denied:
        return 2;
    case CalendarProviderAuthorization::authorized:
        return 3;
    }
    // Reached only for a value outside the listed enumerators, which is logged like restricted.
    return 1;
}

} // namespace EdsCalendarTables
