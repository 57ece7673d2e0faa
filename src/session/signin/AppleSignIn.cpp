/*
 * Reports the native sign-in as unavailable and hands nonce creation to SignInRandom.
 */
#include "session/signin/AppleSignIn.h"

#include "session/signin/SignInRandom.h"

namespace AppleSignIn {

bool isAvailable()
{
    return false;
}

std::optional<QString> randomNonce()
{
    return SignInRandom::nonce();
}

} // namespace AppleSignIn
