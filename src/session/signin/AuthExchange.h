#pragma once
// One HTTP exchange of the sign-in API: a GET or a JSON POST without
// redirects, its answer read up to a byte cap, the whole exchange limited in
// time on the injected clock.
#include "foundation/Clock.h"
#include "platform/NetworkFailure.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace AuthExchange {

// Sign-in answers are small JSON objects.
inline constexpr qint64 maxAnswerBytes = 64 * 1024;

struct Outcome {
    // Set when no answer arrived (no connection, time limit, cancelled).
    std::optional<NetworkFailure> failure;
    int status = 0;   // the HTTP status of an answer
    QByteArray body;  // empty when the answer was larger than the cap
    bool oversized = false;
};

struct Options {
    QNetworkAccessManager* network = nullptr;
    Clock* clock = nullptr;
    std::chrono::milliseconds timeLimit{20000};
    qint64 cap = maxAnswerBytes;
};

// `body` none sends a GET, else a POST with that body.
QCoro::Task<Outcome> send(QNetworkRequest request, std::optional<QByteArray> body, Options options);

} // namespace AuthExchange
