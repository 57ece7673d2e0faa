#pragma once
// One reading of a failed network exchange, shared by every HTTP client: what
// kind of failure the transport reports, and a short reason for logs and
// messages.
#include <QNetworkReply>
#include <QString>

#include <optional>

struct NetworkFailure {
    enum class Kind {
        cancelled, // aborted by us (or Qt's transfer timeout, which reports itself so)
        noNetwork, // the connection dropped or the network went away
        timedOut,  // the connection attempt timed out
        network,   // anything else the transport reports (host not found, TLS, refused, ...)
    };
    Kind kind = Kind::network;
    QString description; // the transport's own text

    static NetworkFailure fromError(QNetworkReply::NetworkError error, const QString& errorString);
    static NetworkFailure fromReply(const QNetworkReply& reply);
};

// Why a finished reply did not deliver: the transport's error text, else
// "HTTP <status>" when the status is not `expectedStatus`; none when it did.
std::optional<QString> replyFailureReason(const QNetworkReply& reply, int expectedStatus = 200);
