#pragma once
// A calendar provider: one calendar service's access state and events.
// Every operation is called on the main thread.
#include "calendar/CalendarEventCandidate.h"
#include "calendar/CalendarProviderAuthorization.h"
#include "calendar/CalendarSource.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

class CalendarProviding {
public:
    virtual ~CalendarProviding() = default;

    // Which service the provider reads; keys its access state and failures.
    virtual CalendarSource source() const = 0;
    // The present access state, without asking the user.
    virtual QCoro::Task<CalendarProviderAuthorization> currentAuthorization() = 0;
    // Asks the user for read access. Never fails: a failed request is reported
    // through the state it returns.
    virtual QCoro::Task<CalendarProviderAuthorization> requestAccess() = 0;
    // The events the source's query returns for [from, to], unfiltered and in
    // the source's order. Throws (any exception) when access is missing or
    // the source cannot be read.
    virtual QCoro::Task<QList<CalendarEventCandidate>> fetchEvents(QDateTime from, QDateTime to) = 0;
};

// Shared: a running fetch keeps its providers alive even when the coordinator
// that started it is gone.
using CalendarProviders = std::vector<std::shared_ptr<CalendarProviding>>;
