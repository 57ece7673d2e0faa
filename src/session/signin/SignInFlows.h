#pragma once
// Signing in on the session object: a code sent by e-mail, the service's
// browser page for Google or Apple (which returns through a vantorel:// link),
// the acceptance of a session token, a session that expired, sign-out and
// cancel.
//
// Every request begins a new sign-in generation (beginAuthRequest); its answer
// is applied only while that generation and the account address are still
// those of its start, so a newer request, a cancel, a time-out or a new token
// silences older answers. A browser sign-in waits 180 s on the boot clock (time
// asleep counts) for its callback, whose state must be the one this process
// sent; a mismatched or replayed callback changes nothing.
//
// Main thread only.
#include "foundation/Generation.h"
#include "session/signin/AuthRequestContext.h"
#include "session/signin/SignInClient.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;

class SignInFlows {
public:
    // Opens a page in the user's browser; false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static constexpr std::chrono::seconds webSignInTimeLimit{180};

    explicit SignInFlows(CaptionState& state);
    ~SignInFlows();
    SignInFlows(const SignInFlows&) = delete;
    SignInFlows& operator=(const SignInFlows&) = delete;

    // Test seams: the browser (QDesktopServices by default) and the clock the
    // browser sign-in's time limit is measured on (CLOCK_BOOTTIME with the
    // system clock, else the session clock's uptime).
    void setUrlOpener(UrlOpener opener);
    void setBootSeconds(std::function<double()> seconds);

    SignInClient& client() { return m_client; }

    // A new sign-in generation: forgets the pending browser sign-in and stops
    // its time limit. Every request starts with it.
    AuthRequestContext beginAuthRequest();

    QCoro::Task<> probeProviders() { return m_client.probeProviders(); }
    // Sends a code to the address (trimmed, lower-cased). The task is over once
    // the answer (or its failure) has been applied or, when a newer request
    // superseded it, dropped; callers that need not know may drop it.
    QCoro::Task<> requestEmailCode(const QString& email);
    // Checks the code e-mailed to accountEmail (its digits only).
    void verifyEmailCode(const QString& code);
    void signInWithGoogle();
    void signInWithApple();
    // Exchanges a provider's identity token for a session token.
    void signIn(const QString& provider, const QString& idToken, const std::optional<QString>& nonce = std::nullopt);
    // A vantorel:// link opened by the browser at the end of a browser sign-in.
    // The task is over once the link was ignored or its hand-off answered (or
    // failed); callers that need not know may drop it.
    QCoro::Task<> handleAuthCallback(const QUrl& url);
    void cancelSignIn();
    // The service refused a translation as unauthorised: translations pause
    // with the login banner while captions keep running.
    void sessionExpired();
    void signOut();

private:
    void startWebSignIn(const QString& provider);
    void expireWebSignIn(const QString& state, const AuthRequestContext& context);
    void acceptSession(const QJsonObject& answer);
    void forgetWebSignIn();
    void stopWebSignInTimer();
    // Sets the error text shown when no random bytes are available.
    void randomnessFailed();

    QCoro::Task<> runEmailStart(AuthRequestContext context, QString email);
    // verify, hand-off and token exchange: a session on success.
    QCoro::Task<> runSessionRequest(AuthRequestContext context, QString path, QJsonObject body);
    QCoro::Task<> runWebSignInTimer(QString state, AuthRequestContext context, Generation::Ticket timer);

    CaptionState& m_state;
    SignInClient m_client;
    UrlOpener m_openUrl;
    std::function<double()> m_bootSeconds;
    Generation m_timerGen; // one per browser sign-in time limit
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
