/*
 * Turns a failure into its kind's name and a one-line description with its payload.
 */
#include "pipeline/translation/exchange/TranslateFailure.h"

QString TranslateFailure::kindName() const
{
    switch (kind) {
    case Kind::network:
        return QStringLiteral("network");
    case Kind::server:
        return QStringLiteral("server");
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::rateLimited:
        return QStringLiteral("rateLimited");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

// Only `network` and `server` have a payload to add; every other kind prints its name alone.
QString TranslateFailure::describe() const
{
    switch (kind) {
    case Kind::network:
        return kindName() + QLatin1Char(' ') + text;
    case Kind::server:
        return kindName() + QLatin1Char(' ') + QString::number(status);
    default:
        return kindName();
    }
}
