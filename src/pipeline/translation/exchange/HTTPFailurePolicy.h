#pragma once
// What the translator tells its owner about a request that did not deliver:
// the failure for the session object and the status line for the user, in
// the order they are reported. The service's statuses put the status line
// first; the transport's failures and the direct mode's statuses put the
// failure first.
#include "pipeline/translation/exchange/ExchangeOutcome.h"
#include "pipeline/translation/exchange/TranslateFailure.h"

#include <QString>
#include <optional>

namespace HTTPFailurePolicy {

enum class Mode { service, direct };

struct Report {
    std::optional<TranslateFailure> failure;
    QString status; // localised; empty: none
    bool statusFirst = false;
};

// The report of `outcome` in `mode`; empty for an answer or a quiet end.
Report report(const ExchangeOutcome& outcome, Mode mode);

// No session token, or none that may be sent: the service request is not made.
Report missingSessionToken();

// No usable service address (an unusable base, or a test base that was
// refused): a network failure with the status "服务器地址无效"; nothing is sent.
Report noServiceAddress();

// The UI-text key (looked up by the caller) of the status line for a
// service's 429 with its error code: "请求太频繁，稍等片刻" for "rate_limited",
// otherwise "翻译服务暂时故障（%@），稍后自动恢复".
QString messageKey(int status, const std::optional<QString>& errorCode);

} // namespace HTTPFailurePolicy
