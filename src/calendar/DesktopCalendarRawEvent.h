#pragma once
// The fields read from one event (or one occurrence of a series) of the
// desktop's calendar, as flat data: the step between the calendar service and
// a CalendarEventCandidate.
#include "calendar/CalendarParticipationStatus.h"
#include "calendar/DesktopCalendarRawStatus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct DesktopCalendarRawEvent {
    QString eventID;       // the event's UID
    QString calendarID;    // the calendar holding it
    QString calendarTitle; // that calendar's display name
    QString title;         // empty when the event has none
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    DesktopCalendarRawStatus status = DesktopCalendarRawStatus::none;
    CalendarParticipationStatus currentUserStatus = CalendarParticipationStatus::unknown;
    QStringList attendeeDisplayNames; // as written, untrimmed; attendees without a name left out

    friend bool operator==(const DesktopCalendarRawEvent&, const DesktopCalendarRawEvent&) = default;
};
