#pragma once
// Native Sign in with Apple. The desktop has no system sheet for it, so it is
// never available here and the Apple choice always goes through the service's
// browser page (SignInFlows::signInWithApple). The nonce helper stays for the
// token exchange, which the service accepts from any client.
#include <QString>
#include <optional>

namespace AppleSignIn {

// False on this platform: there is no native authorisation to run.
bool isAvailable();

// A new nonce: 22 URL-safe Base64 characters from 16 random bytes; none when
// the system has no random bytes to give.
std::optional<QString> randomNonce();

} // namespace AppleSignIn
