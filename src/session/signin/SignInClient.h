#pragma once
// The client side of the service's sign-in API, on the session object: the one
// POST routine every sign-in request goes through, the probe of the providers
// the service offers, and the request bookkeeping (is a request still current,
// the end-of-request step).
//
// Paths: "/auth/providers" (GET), "/auth/email/start", "/auth/email/verify",
// "/auth/handoff", "/auth/apple" (POST, JSON objects of strings). Requests go
// to the session object's service base, over https or to a loopback test
// server only, never follow redirects, and read at most
// AuthExchange::maxAnswerBytes of an answer.
//
// Main thread only.
#include "session/signin/AuthRequestContext.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;

class SignInClient {
public:
    static constexpr std::chrono::milliseconds postTimeLimit{20000};
    static constexpr std::chrono::milliseconds probeTimeLimit{60000};

    explicit SignInClient(CaptionState& state);
    ~SignInClient();
    SignInClient(const SignInClient&) = delete;
    SignInClient& operator=(const SignInClient&) = delete;

    // Whether the answer of a request begun with `context` may still be
    // applied: same sign-in generation and same account address.
    bool isCurrent(const AuthRequestContext& context) const;
    // The last step of every request task: clears `activating` unless a newer
    // request has begun since.
    void endRequest(const AuthRequestContext& context);

    // POSTs `body` to `path`. The parsed answer of a status 200 (an empty
    // object when the body is not a JSON object); none otherwise, after setting
    // the error text where a failure is shown. An answer that arrives after the
    // context went stale changes nothing and gives none.
    QCoro::Task<std::optional<QJsonObject>> postAuth(QString path, QJsonObject body, AuthRequestContext context);

    // Asks which browser providers the service offers and sets serverProviders
    // from a status-200 JSON object; every failure keeps the previous value.
    // The task is over once the answer (or its failure) has been applied;
    // callers that need not know may drop it.
    QCoro::Task<> probeProviders();

private:
    QCoro::Task<> runProbe();

    CaptionState& m_state;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
