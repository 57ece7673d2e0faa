#pragma once
// A calendar provider's access state.
#include "calendar/CalendarSource.h"

#include <QMap>

enum class CalendarProviderAuthorization {
    notDetermined,  // the user has not decided; nothing can be read yet
    authorized,     // full read access
    denied,         // the user refused access
    restricted,     // blocked by the system, a state this system does not know, or no provider for the source
    needsReconnect, // an access request ended without a recorded decision (set by the coordinator only)
};

// The last known access state per source.
using CalendarAuthorizations = QMap<CalendarSource, CalendarProviderAuthorization>;
