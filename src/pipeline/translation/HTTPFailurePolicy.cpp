/*
 * Only status 429 with the code "rate_limited" gets the rate-limit key; every other failure gets
 * the general one.
 */
#include "pipeline/translation/HTTPFailurePolicy.h"

QString HTTPFailurePolicy::messageKey(int status, const std::optional<QString>& errorCode)
{
    if (status == 429 && errorCode && *errorCode == QLatin1String("rate_limited"))
        return QStringLiteral("请求太频繁，稍等片刻");
    return QStringLiteral("翻译服务暂时故障（%@），稍后自动恢复");
}
