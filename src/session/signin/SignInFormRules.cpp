/*
 * Decides from plain values what the sign-in pages show and allow, with no state of their own; the
 * code-digit rule uses the same digit extraction as the verify request, so the button's count
 * matches what is sent.
 */
#include "session/signin/SignInFormRules.h"

#include "session/signin/VerificationCode.h"

namespace SignInFormRules {

AccountState accountState(const QString& sessionToken, bool codeSent)
{
    // A session token wins over a sent code, so a page that still has codeSent set shows the
    // signed-in state.
    if (!sessionToken.isEmpty())
        return AccountState::signedIn;
    return codeSent ? AccountState::codeSent : AccountState::signedOut;
}

bool googleOffered(const SignInProviders& providers)
{
    return providers.google;
}

bool appleOffered(const SignInProviders& providers, bool appleNative)
{
    // Apple counts as offered when a native sign-in exists even if the service does not offer it.
    return appleNative || providers.apple;
}

bool providerOffered(const SignInProviders& providers, bool appleNative)
{
    return googleOffered(providers) || appleOffered(providers, appleNative);
}

bool emailFormShown(bool expanded, bool providerOffered)
{
    return expanded || !providerOffered;
}

int codeDigitCount(const QString& typed)
{
    return int(VerificationCode::digits(typed).size());
}

bool maySendCode(const QString& email, bool activating)
{
    return !activating && email.contains(QLatin1Char('@'));
}

bool mayVerify(const QString& code, bool activating)
{
    // Counting uses the extracted digits, so "123-456" enables the button while "12345" or seven
    // digits do not.
    return !activating && codeDigitCount(code) == 6;
}

bool returnSubmits(bool activating)
{
    return !activating;
}

} // namespace SignInFormRules
