#pragma once
// Calls the service's summarize endpoint: writes the request, posts it with the
// user's session token, reads the answer under its size limits and returns it
// only once MeetingSummaryValidation has accepted it for the request. Every
// failure is thrown as one MeetingSummaryClientError; the client keeps no state
// between calls and never retries.
//
// The session token goes out only where ServiceEndpoints::mayCarryCredentials
// allows (https, or http to a loopback host); redirects are never followed, and
// neither the token nor any body is logged.
//
// Threading: summarize() runs on the client's thread (the thread of its
// network access, the main thread) and may run several times at once. The
// token provider, the decoding and the validation run on worker threads.
// The client must outlive its calls.
#include "foundation/Clock.h"
#include "summaries/client/MeetingSummaryClientError.h"
#include "summaries/client/MeetingSummaryServicing.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

class MeetingSummaryClient final : public MeetingSummaryServicing {
public:
    // Callable from any thread; asked afresh at every call.
    using TokenProvider = std::function<QString()>;
    using BaseURLProvider = std::function<QString()>;

    static constexpr qsizetype maxRequestBytes = 61440;

    // The process's client: the shared network access that never follows
    // redirects and the service's base; the session hands in the token of its
    // token store (the desktop keyring).
    explicit MeetingSummaryClient(TokenProvider sessionToken);
    // `session` may be null for the shared network access.
    MeetingSummaryClient(QNetworkAccessManager* session, TokenProvider sessionToken, BaseURLProvider baseURL,
                         Clock& clock = Clock::system());

    QCoro::Task<SummarizeResponse> summarize(SummarizeRequest request,
                                             std::shared_ptr<SummaryCancelToken> cancel = nullptr) override;

    // The failure of a non-200 answer with `body` (none: over 8192 bytes).
    static MeetingSummaryClientError mapHTTPError(int status, const std::optional<QByteArray>& body);

    // Diagnostics: called at the end of each exchange with how many bytes of
    // the answer's body were taken in.
    std::function<void(qint64)> onBodyRead;

private:
    QNetworkAccessManager* const m_session;
    const TokenProvider m_sessionToken;
    const BaseURLProvider m_baseURL;
    Clock& m_clock;
};
