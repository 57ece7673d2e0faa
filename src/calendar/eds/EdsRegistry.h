#pragma once
// The calendar service's list of calendars and identities (ESourceRegistry).
#include "calendar/eds/GObjectPtr.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <qcoro/qcorotask.h>

typedef struct _ESource ESource;
typedef struct _ESourceRegistry ESourceRegistry;

// What opening the registry found.
struct EdsRegistryResult {
    GObjectPtr<ESourceRegistry> registry; // set when the service answered
    QString errorDomain;                  // why not, when GLib said so
    long errorCode = 0;
    QString errorMessage;

    bool reachable() const { return bool(registry); }
    bool hasError() const { return !errorDomain.isEmpty(); }
};

namespace EdsRegistry {

// The well-known bus name the service owns on the session bus while it runs.
const char* busName();

// Makes a registry, waiting at most `bound`. The registry counts only when
// the service really runs (its built-in calendar is listed); when it does
// not, the result carries the error the service's bus name gives.
QCoro::Task<EdsRegistryResult> open(std::chrono::milliseconds bound);

// Whether the registry lists the service's built-in calendar. A registry
// keeps its list after the service has gone: open a new one to find out.
bool isServing(ESourceRegistry* registry);

// The enabled calendars (event lists), in the registry's order.
QList<GObjectPtr<ESource>> enabledCalendars(ESourceRegistry* registry);

// The addresses of the user's mail identities and their aliases, normalised.
QStringList identityAddresses(ESourceRegistry* registry);

// A source's identifier and display name.
QString uid(ESource* source);
QString displayName(ESource* source);

} // namespace EdsRegistry
