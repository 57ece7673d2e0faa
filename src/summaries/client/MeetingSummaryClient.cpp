/*
 * Implements the summarize call as one coroutine: it checks cancellation, loads the session token
 * on a worker, writes and size-checks the request, builds the HTTP request and hands it to
 * MeetingSummaryExchange, then decodes and validates the answer on a worker. Each failure leaves
 * by throwing a MeetingSummaryClientError, through fail() for the local checks or mapHTTPError()
 * for a non-200 status. The client holds only its network access, providers and clock, so
 * concurrent calls share nothing else.
 */
#include "summaries/client/MeetingSummaryClient.h"

#include "foundation/WorkerJob.h"
#include "pipeline/translation/Translator.h"
#include "platform/ServiceEndpoints.h"
#include "summaries/client/MeetingSummaryExchange.h"
#include "summaries/validation/MeetingSummaryValidation.h"
#include "summaries/model/SummaryJSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace {

using Kind = MeetingSummaryClientError::Kind;

[[noreturn]] void fail(Kind kind)
{
    throw MeetingSummaryClientError(kind);
}

// A header value must not carry control characters (a line break would start
// another header).
bool isHeaderSafe(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Pulls the string member `error` out of an error body; a missing body, one over
// maxErrorBodyBytes, non-JSON text, a non-object or a non-string `error` all give none, which
// mapHTTPError treats as an unknown code.
std::optional<QString> errorCode(const std::optional<QByteArray>& body)
{
    if (!body || body->size() > MeetingSummaryExchange::maxErrorBodyBytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue error = doc.object().value(QLatin1StringView("error"));
    if (!error.isString())
        return std::nullopt;
    return error.toString();
}

} // namespace

MeetingSummaryClient::MeetingSummaryClient(TokenProvider sessionToken)
    : MeetingSummaryClient(nullptr, std::move(sessionToken), [] { return ServiceEndpoints::serviceBaseUrl(); })
{
}

MeetingSummaryClient::MeetingSummaryClient(QNetworkAccessManager* session, TokenProvider sessionToken,
                                           BaseURLProvider baseURL, Clock& clock)
    : m_session(session ? session : Translator::session())
    , m_sessionToken(std::move(sessionToken))
    , m_baseURL(std::move(baseURL))
    , m_clock(clock)
{
}

QCoro::Task<SummarizeResponse> MeetingSummaryClient::summarize(SummarizeRequest request,
                                                               std::shared_ptr<SummaryCancelToken> cancel)
{
    const auto cancelled = [&cancel] { return cancel && cancel->isCancelled(); };
    if (cancelled())
        fail(Kind::cancelled);

    // The provider is copied into the lambda because it runs on a worker thread; an unset provider
    // yields an empty token, which is refused below as unauthorized.
    auto loadToken = [provider = m_sessionToken] { return provider ? provider().trimmed() : QString(); };
    const QString token = co_await runOnWorker(std::move(loadToken));
    // Checked again because loading the token may take time; a call cancelled meanwhile never
    // builds the request.
    if (cancelled())
        fail(Kind::cancelled);
    if (token.isEmpty() || !isHeaderSafe(token))
        fail(Kind::unauthorized);

    const std::optional<QByteArray> body = SummaryJSON::write(request);
    if (!body || !isHeaderSafe(request.requestID))
        fail(Kind::invalidRequest);
    // The limit applies to the exact compact bytes that will be posted: a body of 61441 bytes
    // fails here and nothing goes out.
    if (body->size() > maxRequestBytes)
        fail(Kind::requestTooLarge);

    const QUrl url = ServiceEndpoints::endpoint(m_baseURL ? m_baseURL() : QString(), QStringLiteral("/summarize"));
    if (!url.isValid()) {
        qWarning("summarize: the service base is not an http(s) URL; nothing sent");
        fail(Kind::network);
    }
    if (!ServiceEndpoints::mayCarryCredentials(url)) {
        qWarning("summarize: %s is neither https nor a loopback host; the session token is not sent",
                 qPrintable(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)));
        fail(Kind::network);
    }

    QNetworkRequest http(url);
    // With the manual policy a 3xx answer comes back as a plain status instead of carrying the
    // bearer token to another host.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    http.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    http.setRawHeader("x-request-id", request.requestID.toUtf8());
    // Uncompressed, so that the answer's Content-Length is its size and the
    // byte limits hold on the wire as well.
    http.setRawHeader("Accept-Encoding", "identity");

    MeetingSummaryExchange::Options options;
    options.network = m_session;
    options.clock = &m_clock;
    options.cancel = cancel;
    options.onBodyRead = onBodyRead;
    const MeetingSummaryExchange::Outcome outcome
        = co_await MeetingSummaryExchange::post(std::move(http), *body, std::move(options));
    if (outcome.failure)
        throw *outcome.failure;
    // Any status other than 200, 3xx included, becomes an error here; the body is at most 8192
    // bytes, or none when it was larger.
    if (outcome.status != 200)
        throw mapHTTPError(outcome.status, outcome.body);

    // The answer has arrived: it is processed to the end even if the call is
    // cancelled meanwhile.
    auto check = [answer = outcome.body.value_or(QByteArray()), request]() -> std::optional<SummarizeResponse> {
        std::optional<SummarizeResponse> response = SummaryJSON::read<SummarizeResponse>(answer);
        // A validate() result that tests true rejects the answer for this request; an unreadable
        // and a rejected answer both end as invalidResponse below.
        if (!response || MeetingSummaryValidation::validate(*response, request))
            return std::nullopt;
        return response;
    };
    std::optional<SummarizeResponse> response = co_await runOnWorker(std::move(check));
    if (!response)
        fail(Kind::invalidResponse);
    co_return std::move(*response);
}

// Only 401 maps by status alone; 409 and 429 need the exact error code from the body, so a 409
// with an unknown code or no readable body becomes server(409), as does every other status.
MeetingSummaryClientError MeetingSummaryClient::mapHTTPError(int status, const std::optional<QByteArray>& body)
{
    const std::optional<QString> code = errorCode(body);
    const auto is = [&code](const char* text) { return code && *code == QLatin1StringView(text); };
    switch (status) {
    case 401:
        return MeetingSummaryClientError(Kind::unauthorized);
    case 409:
        if (is("request_in_progress"))
            return MeetingSummaryClientError(Kind::requestInProgress);
        if (is("request_already_completed"))
            return MeetingSummaryClientError(Kind::requestAlreadyCompleted);
        if (is("request_body_mismatch"))
            return MeetingSummaryClientError(Kind::requestBodyMismatch);
        break;
    case 429:
        if (is("rate_limited"))
            return MeetingSummaryClientError(Kind::rateLimited);
        break;
    default:
        break;
    }
    return MeetingSummaryClientError::server(status);
}
