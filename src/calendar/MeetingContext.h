#pragma once
// The meeting the user picked for the next caption session: its title and
// attendee names feed the glossary, its title names the transcript.
#include "calendar/CalendarEventCandidate.h"
#include "calendar/CalendarSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct MeetingContext {
    QString title;
    QStringList attendeeNames;
    QDateTime startDate;
    QDateTime endDate;
    CalendarSources sources;
    QDateTime selectedAt; // when the user picked it, from the coordinator's clock

    // The context of picking `candidate` at `selectedAt`. Identifiers, calendar
    // names, participation and flags are not carried over.
    static MeetingContext picked(const CalendarEventCandidate& candidate, const QDateTime& selectedAt)
    {
        return {candidate.title, candidate.attendeeNames, candidate.startDate, candidate.endDate, candidate.sources,
                selectedAt};
    }

    // All six fields count, the moment of picking too: picking the same meeting
    // again gives a context that differs from the earlier one.
    friend bool operator==(const MeetingContext&, const MeetingContext&) = default;
};
