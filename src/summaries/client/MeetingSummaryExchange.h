#pragma once
// One POST to the summarize endpoint, read under hard limits: the answer's body
// is taken on every readyRead and never beyond its cap (32768 bytes for a 200
// answer, 8192 for any other status); a Content-Length above the cap ends the
// exchange before any of the body is read. The whole exchange has a deadline
// on the injected clock. Redirects are never followed: a 3xx answer is just a
// status.
//
// Runs on the thread of `network` (the client's thread).
#include "foundation/Clock.h"
#include "summaries/client/MeetingSummaryClientError.h"
#include "summaries/client/SummaryCancelToken.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace MeetingSummaryExchange {

inline constexpr qint64 maxAnswerBytes = 32768;
inline constexpr qint64 maxErrorBodyBytes = 8192;
inline constexpr std::chrono::seconds timeLimit{60};

struct Outcome {
    // Set when the exchange gave no usable answer: `network` (transport failure
    // or deadline), `cancelled`, or `invalidResponse` (no HTTP answer, or a 200
    // body over its cap).
    std::optional<MeetingSummaryClientError> failure;
    int status = 0;
    // The whole body; none for an error body over its cap.
    std::optional<QByteArray> body;
};

struct Options {
    QNetworkAccessManager* network = nullptr;
    Clock* clock = nullptr;
    std::shared_ptr<SummaryCancelToken> cancel; // may be empty
    // Called once at the end with how many bytes of the body were taken in.
    std::function<void(qint64)> onBodyRead;
};

QCoro::Task<Outcome> post(QNetworkRequest request, QByteArray body, Options options);

} // namespace MeetingSummaryExchange
