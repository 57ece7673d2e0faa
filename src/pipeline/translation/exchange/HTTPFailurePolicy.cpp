/*
 * Maps an exchange outcome to the failure, the localised status line and the order in which they
 * are reported. Service statuses set `statusFirst` true. Transport, length and unreadable
 * outcomes, as well as direct-mode statuses, set it false. Answered and quietly ended outcomes
 * give an empty report.
 */
#include "pipeline/translation/exchange/HTTPFailurePolicy.h"

#include "foundation/L10n.h"

namespace HTTPFailurePolicy {

namespace {

// The same text serves as both the failure's text and the status line, and the failure is reported
// first.
Report failureThenStatus(const QString& text)
{
    return {TranslateFailure::network(text), text, false};
}

// A cancellation carries no status line. The `network` kind falls out of the switch to the generic
// message, which carries the failure's description.
Report transport(const NetworkFailure& failure)
{
    switch (failure.kind) {
    case NetworkFailure::Kind::cancelled:
        return {TranslateFailure::cancelled(), {}, false};
    case NetworkFailure::Kind::noNetwork:
        return failureThenStatus(trAny(QStringLiteral("无网络 · 字幕仅转写，恢复联网后自动继续翻译")));
    case NetworkFailure::Kind::timedOut:
        return failureThenStatus(trAny(QStringLiteral("翻译请求超时")));
    case NetworkFailure::Kind::network:
        break;
    }
    return failureThenStatus(trAny(QStringLiteral("网络错误：%@"), {failure.description}));
}

// A 429 counts as rate limited only when the body's error code is exactly "rate_limited". Any
// other code, or no code, gives a server failure, and `messageKey` picks the matching text by the
// same test.
Report serviceStatus(int status, const std::optional<QString>& errorCode)
{
    if (status == 401)
        return {TranslateFailure::unauthorized(), trAny(QStringLiteral("登录已过期，请重新登录")), true};
    if (status == 429) {
        const bool rateLimited = errorCode && *errorCode == QLatin1String("rate_limited");
        return {rateLimited ? TranslateFailure::rateLimited() : TranslateFailure::server(429),
                trAny(messageKey(429, errorCode), {429}), true};
    }
    return {TranslateFailure::server(status), trAny(QStringLiteral("翻译服务错误 %@"), {status}), true};
}

// The direct mode ignores any error code. A 429 and any status from 500 to 599 share the
// temporary-fault text, and any other status gets the generic API error.
Report directStatus(int status)
{
    if (status == 401)
        return {TranslateFailure::unauthorized(), trAny(QStringLiteral("API key 无效或已吊销 · 打开设置检查")), false};
    if (status == 429 || (status >= 500 && status <= 599))
        return {TranslateFailure::server(status),
                trAny(QStringLiteral("翻译服务暂时故障（%@），稍后自动恢复"), {status}), false};
    return {TranslateFailure::server(status), trAny(QStringLiteral("翻译API错误 %@"), {status}), false};
}

} // namespace

Report report(const ExchangeOutcome& outcome, Mode mode)
{
    switch (outcome.kind) {
    case ExchangeOutcome::Kind::answered:
    case ExchangeOutcome::Kind::endedQuietly:
        return {};
    case ExchangeOutcome::Kind::incomplete:
        return {TranslateFailure::network(trAny(QStringLiteral("部分字幕未翻译完成，可重试"))), {}, false};
    case ExchangeOutcome::Kind::unreadable:
        return {TranslateFailure::network(trAny(QStringLiteral("翻译服务的回应无法读取，稍后自动重试"))), {}, false};
    case ExchangeOutcome::Kind::transport:
        return transport(outcome.transport);
    case ExchangeOutcome::Kind::tooLong:
        return failureThenStatus(trAny(QStringLiteral("翻译失败：%@"), {trAny(QStringLiteral("服务器回应过长"))}));
    case ExchangeOutcome::Kind::overlong:
        return failureThenStatus(trAny(QStringLiteral("翻译失败：%@"), {trAny(QStringLiteral("译文过长"))}));
    case ExchangeOutcome::Kind::status:
        return mode == Mode::service ? serviceStatus(outcome.status, outcome.errorCode) : directStatus(outcome.status);
    case ExchangeOutcome::Kind::noStatus:
        // Only the direct mode reports it (as an unknown failure); the
        // service mode ends the chunk without a report.
        if (mode == Mode::service)
            return {};
        return failureThenStatus(trAny(QStringLiteral("翻译失败：%@"), {trAny(QStringLiteral("未知错误"))}));
    }
    // This is reached only for a kind value outside the enumerators.
    return {};
}

Report missingSessionToken()
{
    return {TranslateFailure::unauthorized(), {}, false};
}

Report noServiceAddress()
{
    return failureThenStatus(trAny(QStringLiteral("服务器地址无效")));
}

QString messageKey(int status, const std::optional<QString>& errorCode)
{
    if (status == 429 && errorCode && *errorCode == QLatin1String("rate_limited"))
        return QStringLiteral("请求太频繁，稍等片刻");
    return QStringLiteral("翻译服务暂时故障（%@），稍后自动恢复");
}

} // namespace HTTPFailurePolicy
