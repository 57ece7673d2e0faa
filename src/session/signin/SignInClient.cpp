/*
 * Sends sign-in requests to the service and turns their answers into either a JSON object or an
 * error text on the session state. postAuth and runProbe both build the address from the session's
 * proxy URL and hand the request to AuthExchange::send with the translator's network session, the
 * session clock and a time limit. After that await they check that the client still exists before
 * they touch any state. postAuth also drops answers whose context went stale, so callers only see
 * results that still belong to the sign-in they began.
 */
#include "session/signin/SignInClient.h"

#include "foundation/L10n.h"
#include "pipeline/translation/Translator.h"
#include "platform/ServiceEndpoints.h"
#include "session/CaptionState.h"
#include "session/signin/AuthErrorText.h"
#include "session/signin/AuthExchange.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace {

// A header value must not carry control characters (a line break would start
// another header).
bool isHeaderSafe(const QString& value)
{
    // Checks UTF-16 units, so a surrogate pair never trips the test; only C0 controls and DEL are
    // rejected.
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Any body that is not a JSON object, including an empty or malformed one or a JSON array, becomes
// an empty object, so callers can look up keys without further checks.
QJsonObject objectOf(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

SignInClient::SignInClient(CaptionState& state)
    : m_state(state)
{
}

// Running request coroutines hold their own copy of this flag and test it after each await, so an
// answer that arrives after the client is gone leaves m_state alone.
SignInClient::~SignInClient()
{
    *m_alive = false;
}

bool SignInClient::isCurrent(const AuthRequestContext& context) const
{
    // Both parts must hold: a newer request advances the generation, and a changed account address
    // also stales a request even when no newer one began.
    return m_state.runtime().authGeneration.isCurrent(context.epoch) && m_state.accountEmail() == context.account;
}

void SignInClient::endRequest(const AuthRequestContext& context)
{
    // Only the epoch is compared here, not the account address, so a request that changed
    // accountEmail itself still clears `activating` at its end.
    if (m_state.runtime().authGeneration.isCurrent(context.epoch))
        m_state.setActivating(false);
}

QCoro::Task<std::optional<QJsonObject>> SignInClient::postAuth(QString path, QJsonObject body,
                                                               AuthRequestContext context)
{
    // Copied before the first suspension, because `this` may be destroyed while the coroutine
    // waits.
    const std::shared_ptr<bool> alive = m_alive;
    if (!isCurrent(context))
        co_return std::nullopt;

    // The address, the code and the token go over https only (plain http to
    // a loopback test server).
    const QUrl url = ServiceEndpoints::endpoint(m_state.proxyURL(), path);
    // Nothing is sent and the error text is set, so the caller's endRequest still ends the
    // activating state.
    if (!url.isValid() || !ServiceEndpoints::mayCarryCredentials(url)) {
        qWarning("sign-in: the service base is not an https URL; nothing sent");
        m_state.setActivationError(L10n::tr(QStringLiteral("服务器地址无效")));
        co_return std::nullopt;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QString token = m_state.sessionToken();
    // A token that is empty or holds control characters is left out, and the request then goes
    // without an Authorization header rather than failing.
    if (!token.isEmpty() && isHeaderSafe(token))
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    AuthExchange::Options options;
    options.network = Translator::session();
    options.clock = &m_state.clock();
    options.timeLimit = postTimeLimit;
    const AuthExchange::Outcome outcome = co_await AuthExchange::send(
        std::move(request), QJsonDocument(body).toJson(QJsonDocument::Compact), options);

    // A stale answer sets no error text either, so it cannot overwrite the outcome of the newer
    // sign-in.
    if (!*alive || !isCurrent(context))
        co_return std::nullopt;
    if (outcome.failure) {
        // Transport failures such as a time-out or no connection get their description inserted
        // into the localised text.
        m_state.setActivationError(L10n::tr(QStringLiteral("连不上服务器：%@"), {outcome.failure->description}));
        co_return std::nullopt;
    }
    // Parsed before the status test, so a 200 with a body that is not an object still counts as
    // success with an empty object.
    const QJsonObject answer = objectOf(outcome.body);
    if (outcome.status == 200)
        co_return answer;
    const QJsonValue error = answer.value(QLatin1String("error"));
    // The service's own error code is used when the answer carries one as a string; otherwise the
    // status stands in, for example a 502 with an HTML body gives "HTTP 502".
    const QString code = error.isString() ? error.toString() : QStringLiteral("HTTP %1").arg(outcome.status);
    m_state.setActivationError(AuthErrorText::orFailure(code));
    co_return std::nullopt;
}

QCoro::Task<> SignInClient::probeProviders()
{
    return runProbe();
}

QCoro::Task<> SignInClient::runProbe()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QUrl url = ServiceEndpoints::endpoint(m_state.proxyURL(), QStringLiteral("/auth/providers"));
    // No credentials are attached to the probe, so only validity is checked, not the https rule of
    // postAuth.
    if (!url.isValid())
        co_return;

    AuthExchange::Options options;
    options.network = Translator::session();
    options.clock = &m_state.clock();
    options.timeLimit = probeTimeLimit;
    const AuthExchange::Outcome outcome = co_await AuthExchange::send(QNetworkRequest(url), std::nullopt, options);
    // Every failure path returns without touching the state, so the previously known providers and
    // the error text stay as they were.
    if (!*alive || outcome.failure || outcome.status != 200)
        co_return;
    const QJsonDocument doc = QJsonDocument::fromJson(outcome.body);
    if (!doc.isObject())
        co_return;
    const QJsonObject answer = doc.object();
    SignInProviders providers;
    // A missing key or a value that is not a boolean counts as not offered.
    providers.google = answer.value(QLatin1String("google")).toBool(false);
    providers.apple = answer.value(QLatin1String("apple")).toBool(false);
    m_state.setServerProviders(providers);
}
