// How a transport error of a reply is read.
#include "platform/NetworkFailure.h"

#include <gtest/gtest.h>

namespace {

// The kind follows the error code and, for UnknownNetworkError, the text too: "Network
// unreachable" and "No route to host" read as noNetwork, while "Connection reset by peer" reads as
// network.
TEST(NetworkFailure, AnOfflineMachineReadsAsNoNetwork)
{
    using Kind = NetworkFailure::Kind;
    struct Row {
        QNetworkReply::NetworkError error;
        const char* text;
        Kind kind;
    };
    // A closed remote host counts as noNetwork, whereas a refused connection or failed SSL
    // handshake counts as network; timeouts and cancels get their own kinds.
    const std::vector<Row> rows = {
        {QNetworkReply::HostNotFoundError, "Host api.vantorel.app not found", Kind::noNetwork},
        {QNetworkReply::UnknownNetworkError, "Network unreachable", Kind::noNetwork},
        {QNetworkReply::UnknownNetworkError, "No route to host", Kind::noNetwork},
        {QNetworkReply::TemporaryNetworkFailureError, "Temporary network failure.", Kind::noNetwork},
        {QNetworkReply::RemoteHostClosedError, "Remote host closed the connection", Kind::noNetwork},
        {QNetworkReply::UnknownNetworkError, "Connection reset by peer", Kind::network},
        {QNetworkReply::ConnectionRefusedError, "Connection refused", Kind::network},
        {QNetworkReply::SslHandshakeFailedError, "SSL handshake failed", Kind::network},
        {QNetworkReply::TimeoutError, "Socket operation timed out", Kind::timedOut},
        {QNetworkReply::OperationCanceledError, "Operation canceled", Kind::cancelled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // In every row the text is kept unchanged as the description.
        const NetworkFailure failure = NetworkFailure::fromError(row.error, QString::fromUtf8(row.text));
        EXPECT_EQ(failure.kind, row.kind);
        EXPECT_EQ(failure.description, QString::fromUtf8(row.text));
    }
}

} // namespace
