/*
 * Sorts Qt's network error codes into four kinds and keeps the transport's text unchanged as the
 * description. replyFailureReason() separately turns a finished reply into a short reason, or
 * none.
 */
#include "platform/NetworkFailure.h"

#include <QNetworkRequest>

NetworkFailure NetworkFailure::fromError(QNetworkReply::NetworkError error, const QString& errorString)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return {Kind::cancelled, errorString};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::HostNotFoundError: // an offline machine resolves nothing
        return {Kind::noNetwork, errorString};
    // The match ignores case. "Network unreachable" becomes noNetwork, while "Connection refused"
    // under this code stays network.
    case QNetworkReply::UnknownNetworkError:
        // The socket's "Network unreachable" and "No route to host" reach the
        // reply only as this code with the socket's text.
        if (errorString.contains(QLatin1String("unreachable"), Qt::CaseInsensitive)
            || errorString.contains(QLatin1String("no route"), Qt::CaseInsensitive))
            return {Kind::noNetwork, errorString};
        return {Kind::network, errorString};
    case QNetworkReply::TimeoutError:
        return {Kind::timedOut, errorString};
    // Everything not listed, such as refused connections or TLS errors, is counted as network.
    default:
        return {Kind::network, errorString};
    }
}

NetworkFailure NetworkFailure::fromReply(const QNetworkReply& reply)
{
    return fromError(reply.error(), reply.errorString());
}

std::optional<QString> replyFailureReason(const QNetworkReply& reply, int expectedStatus)
{
    if (reply.error() != QNetworkReply::NoError)
        return reply.errorString();
    // Qt already marks many HTTP error statuses as reply errors, which the check above catches.
    // This check covers the rest. Example: a 204 when 200 is expected gives "HTTP 204". A reply
    // with no status attribute reads as 0.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != expectedStatus)
        return QStringLiteral("HTTP %1").arg(status);
    return std::nullopt;
}
