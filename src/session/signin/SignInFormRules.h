#pragma once
// The rules of the sign-in forms (the settings page's account section and the
// first-run sign-in page): which methods are offered, when the buttons may
// send, and what Return does. Pure functions; the session object does the rest.
#include "session/records/SignInProviders.h"

#include <QString>

namespace SignInFormRules {

// Which of the three account states a page shows.
enum class AccountState { signedIn, codeSent, signedOut };
AccountState accountState(const QString& sessionToken, bool codeSent);

// A browser sign-in is offered: Google, or Apple natively or through the service.
bool googleOffered(const SignInProviders& providers);
bool appleOffered(const SignInProviders& providers, bool appleNative);
bool providerOffered(const SignInProviders& providers, bool appleNative);
// The e-mail form shows when expanded, and always when no tile leads to it.
bool emailFormShown(bool expanded, bool providerOffered);

// The number of digits of a typed code, counted exactly as the verify request
// sends them (VerificationCode::digits): "12 34 56" and full-width digits are
// six, "Ⅻ" and "½" are none.
int codeDigitCount(const QString& typed);

// "发送验证码": an address with "@" while no sign-in runs.
bool maySendCode(const QString& email, bool activating);
// "登录": exactly six digits while no sign-in runs.
bool mayVerify(const QString& code, bool activating);
// Return in either field submits the text as typed, without the button's
// check, but never while a request runs (it would abandon that request).
bool returnSubmits(bool activating);

} // namespace SignInFormRules
