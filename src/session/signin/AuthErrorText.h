#pragma once
// The user's text for an error code of the service's sign-in API.
#include <QString>
#include <optional>

namespace AuthErrorText {

// The looked-up text of a known code (exact comparison); the empty text for
// the codes of a sign-in the user cancelled (nothing is shown); none for any
// other code, which the caller shows as "失败：%@" with the code. Main thread.
std::optional<QString> forCode(const QString& code);

// forCode, or "失败：%@" filled with the code when there is no text.
QString orFailure(const QString& code);

} // namespace AuthErrorText
