#pragma once
// Reads one iCalendar event (a VEVENT, as the calendar service hands it out)
// into a DesktopCalendarRawEvent. No calendar service is needed: the component is
// plain data, and every text in it is treated as data only.
#include "calendar/DesktopCalendarRawEvent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

typedef struct _ICalComponent ICalComponent;
typedef struct _ICalTime ICalTime;

// What the reader needs to know about the calendar an event comes from.
struct EdsEventContext {
    QString calendarID;
    QString calendarTitle;
    // The user's own addresses, as normalizedAddress() gives them.
    QStringList userAddresses;
};

namespace EdsRawEventReader {

// One occurrence of `event`, from `start` to `end` (the instance times the
// calendar service computed). A DATE start is an all-day event; a floating
// time is local time.
DesktopCalendarRawEvent read(ICalComponent* event, ICalTime* start, ICalTime* end, const EdsEventContext& context);

// Every VEVENT of an iCalendar text (a VCALENDAR or one VEVENT), each read
// over its own DTSTART and DTEND or DURATION; recurrences are not expanded.
// An event without a usable DTSTART is left out.
QList<DesktopCalendarRawEvent> readText(const QString& text, const EdsEventContext& context);

// The instant an iCalendar time stands for; a DATE is local midnight,
// a floating time local time. Invalid for a null time. Sets `isDate`.
QDateTime instant(ICalTime* time, bool* isDate = nullptr);

// An address as compared: "mailto:" removed, trimmed, lower-cased.
QString normalizedAddress(const QString& address);

} // namespace EdsRawEventReader
