#pragma once
// The status line of a failed service answer.
#include <QString>
#include <optional>

namespace HTTPFailurePolicy {
// The UI-text key (looked up by the caller) for `status` with the service's
// error code: "请求太频繁，稍等片刻" for 429 with "rate_limited", otherwise
// "翻译服务暂时故障（%@），稍后自动恢复".
QString messageKey(int status, const std::optional<QString>& errorCode);
} // namespace HTTPFailurePolicy
