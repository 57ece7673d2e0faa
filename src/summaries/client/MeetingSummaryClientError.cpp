/*
 * Builds the error value thrown by the summary client and its text form: the case name, or
 * server(status) for the server case.
 */
#include "summaries/client/MeetingSummaryClientError.h"

namespace {

QString caseName(MeetingSummaryClientError::Kind kind)
{
    using Kind = MeetingSummaryClientError::Kind;
    switch (kind) {
    case Kind::server:
        return QStringLiteral("server");
    case Kind::invalidRequest:
        return QStringLiteral("invalidRequest");
    case Kind::requestTooLarge:
        return QStringLiteral("requestTooLarge");
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::rateLimited:
        return QStringLiteral("rateLimited");
    case Kind::requestInProgress:
        return QStringLiteral("requestInProgress");
    case Kind::requestAlreadyCompleted:
        return QStringLiteral("requestAlreadyCompleted");
    case Kind::requestBodyMismatch:
        return QStringLiteral("requestBodyMismatch");
    case Kind::invalidResponse:
        return QStringLiteral("invalidResponse");
    case Kind::network:
        return QStringLiteral("network");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

} // namespace

MeetingSummaryClientError::MeetingSummaryClientError(Kind kind)
    : MeetingSummaryClientError(kind, 0)
{
}

// The status is kept only for `server` and zeroed otherwise, so operator== compares kinds alone
// for every other case. m_what is filled from description(), which works because m_kind and
// m_status are declared, and so initialised, before it.
MeetingSummaryClientError::MeetingSummaryClientError(Kind kind, int status)
    : m_kind(kind)
    , m_status(kind == Kind::server ? status : 0)
    , m_what(description().toStdString())
{
}

MeetingSummaryClientError MeetingSummaryClientError::server(int status)
{
    return MeetingSummaryClientError(Kind::server, status);
}

QString MeetingSummaryClientError::description() const
{
    // A 503 answer reads "server(503)"; every other kind reads its case name.
    if (m_kind == Kind::server)
        return QStringLiteral("server(%1)").arg(m_status);
    return caseName(m_kind);
}
