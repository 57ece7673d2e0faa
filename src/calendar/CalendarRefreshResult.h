#pragma once
// The outcome of one fetch over all providers, before the candidate policy
// filters, merges and orders the events.
#include "calendar/CalendarEventCandidate.h"
#include "calendar/CalendarProviderAuthorization.h"
#include "calendar/CalendarSource.h"

#include <QList>

struct CalendarRefreshResult {
    CalendarAuthorizations authorizations;  // the access state found for each provider
    QList<CalendarEventCandidate> events;   // unprocessed, provider by provider in provider order
    CalendarSources failedSources;          // providers whose reading failed
};
