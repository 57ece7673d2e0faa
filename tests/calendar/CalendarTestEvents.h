#pragma once
// Calendar events for the calendar tests, written as a provider reports them.
#include "calendar/CalendarEventCandidate.h"
#include "support/QtPrinters.h"

#include <QTimeZone>

#include <ostream>

// An instant given in UTC.
inline QDateTime utc(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// An accepted, timed event of `source`, identified by its title.
inline CalendarEventCandidate calendarEvent(const QString& title, const QDateTime& start, const QDateTime& end,
                                            CalendarSource source = CalendarSource::macOS)
{
    CalendarEventCandidate event;
    event.providerEventIDs.insert(source, QStringLiteral("event-") + title);
    event.sourceCalendarIDs.insert(source, QStringLiteral("calendar-") + rawValue(source));
    event.sourceNames.insert(source, QStringLiteral("Work"));
    event.title = title;
    event.startDate = start;
    event.endDate = end;
    event.participationStatus = CalendarParticipationStatus::accepted;
    event.sources = {source};
    return event;
}

// Titles of a list, for comparing orders.
inline QStringList titles(const QList<CalendarEventCandidate>& candidates)
{
    QStringList out;
    for (const CalendarEventCandidate& c : candidates)
        out << c.title;
    return out;
}
