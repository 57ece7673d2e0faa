/*
 * Maps the sign-in API's error codes to user text through a fixed table, passing each text through
 * L10n::tr at lookup time. Cancellation codes map to the empty text, and any other code maps to
 * none.
 */
#include "session/signin/AuthErrorText.h"

#include "foundation/L10n.h"

#include <utility>

namespace AuthErrorText {

std::optional<QString> forCode(const QString& code)
{
    // invalid_token and code_used share one text. The search is linear, and the first exact match
    // wins.
    static const std::pair<const char*, const char*> table[] = {
        {"invalid_email", "邮箱格式不对"},
        {"invalid_code", "验证码不对"},
        {"code_expired", "验证码已过期，重新发一个"},
        {"too_many_attempts", "试错次数太多，重新发一个验证码"},
        {"rate_limited", "操作太频繁，稍等一下再试"},
        {"registration_limited", "今天从这个网络注册的账号太多了，明天再试"},
        {"email_unavailable", "邮件服务暂不可用，稍后再试"},
        {"email_send_failed", "验证码邮件发送失败，稍后再试"},
        {"email_required", "这个账号没有可用的邮箱，换个方式登录"},
        {"invalid_token", "登录凭证无效，重试一次"},
        {"code_used", "登录凭证无效，重试一次"},
        {"unauthorized", "登录已过期，请重新登录"},
    };
    for (const auto& [known, text] : table) {
        if (code == QLatin1String(known))
            return L10n::tr(QString::fromUtf8(text));
    }
    // Cancellation gives an empty text rather than none, so orFailure returns it as is instead of
    // the failure text.
    if (code == QLatin1String("apple_user_cancelled_authorize") || code == QLatin1String("cancelled"))
        return QString();
    return std::nullopt;
}

QString orFailure(const QString& code)
{
    if (const std::optional<QString> text = forCode(code))
        return *text;
    // An unknown code such as "server_down" gives the translated failure template filled with that
    // code.
    return L10n::tr(QStringLiteral("失败：%@"), {code});
}

} // namespace AuthErrorText
