#pragma once
// One meeting as offered to the user, merged across the sources that report it.
#include "calendar/CalendarParticipationStatus.h"
#include "calendar/CalendarSource.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

struct CalendarEventCandidate {
    QMap<CalendarSource, QString> providerEventIDs;  // the event's identifier in each source
    QMap<CalendarSource, QString> sourceCalendarIDs; // the calendar holding it, per source
    QMap<CalendarSource, QString> sourceNames;       // that calendar's display name, per source
    QString title;                                   // as the source gives it, not normalised
    QDateTime startDate;
    QDateTime endDate;
    QStringList attendeeNames; // trimmed, without duplicates once processed
    CalendarParticipationStatus participationStatus = CalendarParticipationStatus::unknown;
    bool isAllDay = false;
    bool isCancelled = false;
    CalendarSources sources; // the sources that reported this meeting

    // The candidate's identity, e.g. a list's row key: its fingerprint.
    QString id() const;

    friend bool operator==(const CalendarEventCandidate&, const CalendarEventCandidate&) = default;
};
