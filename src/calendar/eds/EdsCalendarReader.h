#pragma once
// Reads the occurrences of one calendar over a time window through the
// calendar service: series are expanded (RRULE, RDATE, EXDATE, RECURRENCE-ID)
// and time zones honoured by the service; floating times are local time.
#include "calendar/DesktopCalendarRawEvent.h"
#include "calendar/eds/GObjectPtr.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <qcoro/qcorotask.h>

typedef struct _ESource ESource;

struct EdsCalendarReadResult {
    bool read = false;      // false: the calendar could not be read in time
    QString failure;        // why not, for the log
    QList<DesktopCalendarRawEvent> events;
};

namespace EdsCalendarReader {

// The occurrences of `calendar` overlapping [from, to], in the service's
// order. `identityAddresses` are the user's mail addresses; the calendar's
// own address is added to them. Takes at most about `bound`.
QCoro::Task<EdsCalendarReadResult> read(GObjectPtr<ESource> calendar, QStringList identityAddresses, QDateTime from,
                                        QDateTime to, std::chrono::milliseconds bound);

} // namespace EdsCalendarReader
