/*
 * Runs each way of signing in against the service through the shared client and keeps all sign-in
 * state on the session object. Each action that starts a request takes a fresh context from
 * beginAuthRequest; the request coroutines check that context after their await and, unless they
 * were stale at the start or the object died, end with the client's endRequest. The browser flow
 * stores a random state, opens the page and starts a timer task held in the runtime's
 * signInTimeout slot. The callback and the timer race: whichever comes first clears the pending
 * state or stales the timer's ticket, so the other one does nothing. Successful answers go through
 * acceptSession, which installs the token.
 */
#include "session/signin/SignInFlows.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "platform/ServiceEndpoints.h"
#include "session/CaptionState.h"
#include "session/signin/AppleSignIn.h"
#include "session/signin/AuthCallbackUrl.h"
#include "session/signin/AuthErrorText.h"
#include "session/signin/DeviceLabel.h"
#include "session/signin/SignInRandom.h"
#include "session/signin/VerificationCode.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include <algorithm>
#include <time.h>

namespace {

// CLOCK_BOOTTIME keeps counting while the system is suspended, unlike the monotonic clock, so a
// browser sign-in left open over a sleep still expires.
double bootTimeSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A session token goes into request headers later: it must be a non-empty
// text without control characters.
bool isUsableToken(const QString& token)
{
    // A token of only whitespace is refused as well as an empty one.
    if (token.trimmed().isEmpty())
        return false;
    return std::none_of(token.begin(), token.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

SignInFlows::SignInFlows(CaptionState& state)
    : m_state(state)
    , m_client(state)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    // With the real system clock the time limit is measured on the kernel's boot clock; with any
    // other clock, as in tests, it follows that clock's uptime, so a fake clock controls both the
    // sleeping and the measuring.
    Clock* clock = &state.clock();
    if (clock == &Clock::system())
        m_bootSeconds = bootTimeSeconds;
    else
        m_bootSeconds = [clock] { return clock->uptime(); };
}

SignInFlows::~SignInFlows()
{
    *m_alive = false;
}

void SignInFlows::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

void SignInFlows::setBootSeconds(std::function<double()> seconds)
{
    m_bootSeconds = std::move(seconds);
}

AuthRequestContext SignInFlows::beginAuthRequest()
{
    // Advancing first makes every request begun earlier stale before anything else changes; the
    // account address captured here is compared again by isCurrent when the answer comes.
    const quint64 epoch = m_state.runtime().authGeneration.advance().value();
    forgetWebSignIn();
    return {epoch, m_state.accountEmail()};
}

void SignInFlows::forgetWebSignIn()
{
    m_state.setPendingWebState(std::nullopt);
    stopWebSignInTimer();
}

void SignInFlows::stopWebSignInTimer()
{
    // The waiting task sees its ticket go stale and ends at its next wake-up.
    if (const std::optional<quint64> owner = m_state.runtime().signInTimeout.owner())
        m_state.runtime().signInTimeout.release(*owner);
    // Advancing the timer generation is what ends the waiting task: its ticket turns false, and it
    // stops at its next wake-up without expiring anything.
    m_timerGen.advance();
}

void SignInFlows::randomnessFailed()
{
    m_state.setActivationError(L10n::tr(QStringLiteral("系统无法生成安全的随机数，登录已取消")));
}

// --- e-mail code ---

QCoro::Task<> SignInFlows::requestEmailCode(const QString& email)
{
    // `email` is read before the first suspension only.
    const QString address = email.trimmed().toLower();
    // Only the presence of "@" is checked here; the service judges the rest of the address.
    if (!address.contains(QLatin1Char('@'))) {
        m_state.setActivationError(L10n::tr(QStringLiteral("邮箱格式不对")));
        co_return;
    }
    // `activating` is set before the new generation begins, and beginAuthRequest does not touch
    // it, so the busy state shows at once.
    m_state.setActivating(true);
    m_state.setActivationError(QString());
    co_await runEmailStart(beginAuthRequest(), address);
}

// Takes its arguments by value because they must outlive the caller's frame across the suspension.
QCoro::Task<> SignInFlows::runEmailStart(AuthRequestContext context, QString email)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_client.isCurrent(context))
        co_return;
    QJsonObject body;
    body.insert(QLatin1String("email"), email);
    const std::optional<QJsonObject> answer
        = co_await m_client.postAuth(QString::fromLatin1("/auth/email/start"), body, context);
    if (!*alive)
        co_return;
    // On success the address becomes the account email only now, so a failed request leaves the
    // previous address in place; the context still holds the old address, which endRequest does
    // not compare.
    if (answer && m_client.isCurrent(context)) {
        m_state.setAccountEmail(email);
        m_state.setCodeSent(true);
    }
    // Runs on failure as well as on success, so the busy state ends either way, unless a newer
    // request owns it.
    m_client.endRequest(context);
}

// Not guarded against a running request: the new generation silences any earlier answer, and the
// request task is not awaited here.
void SignInFlows::verifyEmailCode(const QString& code)
{
    m_state.setActivating(true);
    m_state.setActivationError(QString());
    const AuthRequestContext context = beginAuthRequest();
    // The address is the one stored by a successful code request, and only the digits of the code
    // go out, so "12 34 56" is sent as "123456".
    const QJsonObject body{{QStringLiteral("email"), m_state.accountEmail()},
                           {QStringLiteral("code"), VerificationCode::digits(code)},
                           {QStringLiteral("device"), DeviceLabel::forInstallation(m_state.settings())}};
    runSessionRequest(context, QStringLiteral("/auth/email/verify"), body);
}

QCoro::Task<> SignInFlows::runSessionRequest(AuthRequestContext context, QString path, QJsonObject body)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_client.isCurrent(context))
        co_return;
    const std::optional<QJsonObject> answer = co_await m_client.postAuth(path, body, context);
    if (!*alive)
        co_return;
    if (answer && m_client.isCurrent(context))
        acceptSession(*answer);
    m_client.endRequest(context);
}

// --- providers ---

void SignInFlows::signInWithGoogle()
{
    // Ignored without any message while another sign-in runs.
    if (m_state.activating())
        return;
    if (m_state.serverProviders().google)
        startWebSignIn(QStringLiteral("google"));
    else
        m_state.setActivationError(L10n::tr(QStringLiteral("Google 登录尚未配置")));
}

void SignInFlows::signInWithApple()
{
    if (m_state.activating())
        return;
    // There is no native Apple sign-in here (AppleSignIn::isAvailable() is
    // false): the service's browser page is the only way.
    if (!AppleSignIn::isAvailable() && m_state.serverProviders().apple)
        startWebSignIn(QStringLiteral("apple"));
    else
        m_state.setActivationError(L10n::tr(QStringLiteral("Apple 登录尚未配置")));
}

// The path is "/auth/" plus the provider name, so "apple" posts to "/auth/apple"; the name is not
// checked here, and the nonce is sent only when given and non-empty.
void SignInFlows::signIn(const QString& provider, const QString& idToken, const std::optional<QString>& nonce)
{
    m_state.setActivating(true);
    m_state.setActivationError(QString());
    const AuthRequestContext context = beginAuthRequest();
    QJsonObject body{{QStringLiteral("idToken"), idToken},
                     {QStringLiteral("device"), DeviceLabel::forInstallation(m_state.settings())}};
    if (nonce && !nonce->isEmpty())
        body.insert(QStringLiteral("nonce"), *nonce);
    runSessionRequest(context, QStringLiteral("/auth/") + provider, body);
}

// --- browser sign-in ---

void SignInFlows::startWebSignIn(const QString& provider)
{
    if (m_state.activating())
        return;
    // Any other provider name returns silently, so only these two start pages can ever be built.
    if (provider != QLatin1String("google") && provider != QLatin1String("apple"))
        return;

    // The page gets the state that the callback must bring back: https only
    // (plain http to a loopback test server).
    QUrl url = ServiceEndpoints::endpoint(m_state.proxyURL(), QStringLiteral("/auth/") + provider + QStringLiteral("/start"));
    const bool https = url.isValid() && url.scheme() == QLatin1String("https");
    const bool loopbackHttp = url.isValid() && url.scheme() == QLatin1String("http") && ServiceEndpoints::isLoopbackHttpUrl(url);
    if (!https && !loopbackHttp) {
        m_state.setActivationError(L10n::tr(QStringLiteral("服务器地址无效")));
        return;
    }
    // The state is made before any sign-in state changes, so a randomness failure leaves
    // everything as it was apart from the error text.
    const std::optional<QString> state = SignInRandom::state();
    if (!state) {
        randomnessFailed();
        return;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("device"), DeviceLabel::forInstallation(m_state.settings()));
    query.addQueryItem(QStringLiteral("state"), *state);
    url.setQuery(query);

    // beginAuthRequest clears the pending state, so the new state must be stored after it, or it
    // would be wiped at once.
    const AuthRequestContext context = beginAuthRequest();
    m_state.setPendingWebState(*state);
    m_state.setActivationError(QString());
    m_state.setActivating(true);

    // An empty opener counts the same as one that could not open the page.
    if (!m_openUrl || !m_openUrl(url)) {
        // Nothing will ever call back: end the sign-in at once rather than
        // after the time limit.
        forgetWebSignIn();
        m_state.setActivating(false);
        m_state.setActivationError(L10n::tr(QStringLiteral("无法打开浏览器")));
        return;
    }
    m_state.setStatus(provider == QLatin1String("google") ? L10n::tr(QStringLiteral("已在浏览器打开 Google 登录…"))
                                                          : L10n::tr(QStringLiteral("已在浏览器打开 Apple 登录…")));

    // The fresh ticket stales any earlier timer, and the task is held under the ticket's value, so
    // stopWebSignInTimer can find and release it by that value.
    const Generation::Ticket timer = m_timerGen.advance();
    m_state.runtime().signInTimeout.hold(timer.value(), runWebSignInTimer(*state, context, timer));
}

QCoro::Task<> SignInFlows::runWebSignInTimer(QString state, AuthRequestContext context, Generation::Ticket timer)
{
    const std::shared_ptr<bool> alive = m_alive;
    // A copy of the boot clock, so a later setBootSeconds does not change a wait already running.
    const std::function<double()> boot = m_bootSeconds;
    Clock& clock = m_state.clock();
    // Waits in slices and measures on the boot clock, so that time the machine
    // spent asleep counts towards the limit.
    const double deadline = boot() + double(webSignInTimeLimit.count());
    for (;;) {
        const double remaining = deadline - boot();
        if (remaining <= 0)
            break;
        // Slices are at most 15 s and round up to whole milliseconds so the loop does not spin on
        // a tiny remainder: with 0.2004 s left the slice is 201 ms, and with 180 s left it is
        // 15000 ms.
        const auto slice = std::chrono::milliseconds(qint64(std::min(remaining, 15.0) * 1000.0 + 0.999));
        co_await clock.sleepFor(slice);
        // Stops without expiring when the object is gone or the sign-in was stopped, answered or
        // restarted while it slept.
        if (!*alive || !timer)
            co_return;
    }
    // Releases its own slot by the ticket value only after the expiry ran.
    expireWebSignIn(state, context);
    m_state.runtime().signInTimeout.release(timer.value());
}

void SignInFlows::expireWebSignIn(const QString& state, const AuthRequestContext& context)
{
    const std::optional<QString> pending = m_state.pendingWebState();
    // Only the sign-in this timer was started for may expire: a cancel, a newer request, a matched
    // callback or a finished sign-in each fail one of these tests, and the expiry then does
    // nothing.
    if (!m_client.isCurrent(context) || !m_state.activating() || !pending || *pending != state)
        return;
    // Advancing the generation stales the context of this sign-in, so any answer still tied to it
    // is ignored.
    m_state.runtime().authGeneration.advance();
    m_state.setActivating(false);
    m_state.setPendingWebState(std::nullopt);
    m_timerGen.advance();
    m_state.setActivationError(L10n::tr(QStringLiteral("登录超时，请重试")));
}

QCoro::Task<> SignInFlows::handleAuthCallback(const QUrl& url)
{
    // `url` is read before the first suspension only.
    const std::optional<QMap<QString, QString>> items = AuthCallbackUrl::items(url);
    if (!items)
        co_return;
    // Only the callback of the browser sign-in this process started, and only
    // once: the pending state is forgotten as soon as it matched.
    const std::optional<QString> pending = m_state.pendingWebState();
    // An empty pending state is refused so that a link with an empty "state" can never match, and
    // the comparison takes the same time wherever the texts differ.
    if (!pending || pending->isEmpty() || !items->contains(QStringLiteral("state"))
        || !SignInRandom::constantTimeEquals(items->value(QStringLiteral("state")), *pending))
        co_return;
    // The state is forgotten and the timer stopped before any await, so a second delivery of the
    // same link finds nothing pending.
    forgetWebSignIn();

    const QString error = items->value(QStringLiteral("error"));
    if (!error.isEmpty()) {
        // The generation is not advanced here; the browser sign-in ends with the service's error
        // text mapped through AuthErrorText.
        m_state.setActivating(false);
        m_state.setActivationError(AuthErrorText::orFailure(error));
        if (!m_state.running())
            m_state.setStatus(trAny(QStringLiteral("就绪")));
        co_return;
    }
    const QString code = items->value(QStringLiteral("code"));
    // A callback with neither an error nor a code just ends the busy state without any message.
    if (code.isEmpty()) {
        m_state.setActivating(false);
        co_return;
    }
    QJsonObject body;
    body.insert(QLatin1String("code"), code);
    // The hand-off begins its own generation and is then handled like any other session request.
    co_await runSessionRequest(beginAuthRequest(), QString::fromLatin1("/auth/handoff"), body);
}

// --- the session token ---

void SignInFlows::acceptSession(const QJsonObject& answer)
{
    const QJsonValue session = answer.value(QLatin1String("session"));
    // On a bad answer `activating` is left set here; the endRequest that runSessionRequest calls
    // next clears it.
    if (!session.isString() || !isUsableToken(session.toString())) {
        m_state.setActivationError(L10n::tr(QStringLiteral("服务器没有返回会话")));
        return;
    }
    m_state.setActivating(false);
    m_state.setSessionToken(session.toString());
    const QJsonValue email = answer.value(QLatin1String("email"));
    // When the answer carries no e-mail, the stored account address stays as it was.
    if (email.isString())
        m_state.setAccountEmail(email.toString());
    m_state.setActivationError(QString());
    m_state.setCodeSent(false);
    m_state.setLoginHint(QString());
    m_state.unpause();
    const std::optional<CaptionBanner> banner = m_state.errorBanner();
    // Only a banner that asks the user to sign in is cleared; other error banners stay.
    if (banner && banner->action == CaptionBanner::Action::login)
        m_state.setErrorBanner(std::nullopt);
    if (!m_state.running())
        m_state.setStatus(L10n::tr(QStringLiteral("已登录")));
}

void SignInFlows::cancelSignIn()
{
    // Advancing the generation makes every answer still on its way ignored, including a hand-off
    // started by a callback.
    m_state.runtime().authGeneration.advance();
    forgetWebSignIn();
    m_state.setActivating(false);
    m_state.setActivationError(QString());
    if (!m_state.running())
        m_state.setStatus(trAny(QStringLiteral("就绪")));
}

void SignInFlows::sessionExpired()
{
    if (m_state.sessionToken().isEmpty())
        return; // expired already: the banner and the status stay as they are
    m_state.setSessionToken(QString());
    // The token is cleared before pausing, so a second unauthorised answer hits the early return
    // above and adds no second banner.
    m_state.pause(CaptionState::PauseReason::session);
    m_state.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("登录已过期，重新登录后继续翻译")),
                                         CaptionBanner::Severity::error, CaptionBanner::Action::login});
    m_state.setStatus(L10n::tr(QStringLiteral("登录已过期")));
}

void SignInFlows::signOut()
{
    cancelSignIn();
    m_state.setSessionToken(QString());
    m_state.setCodeSent(false);
    m_state.setActivationError(QString());
    // The banner appears only while captions are running or starting; the final status is set in
    // every case and replaces the one cancelSignIn may have set.
    if (m_state.running() || m_state.starting()) {
        m_state.pause(CaptionState::PauseReason::session);
        m_state.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译")),
                                             CaptionBanner::Severity::error, CaptionBanner::Action::login});
    }
    m_state.setStatus(L10n::tr(QStringLiteral("已退出登录")));
}
