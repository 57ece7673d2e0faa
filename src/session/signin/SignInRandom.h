#pragma once
// The one-time values of a sign-in: the state that ties a browser sign-in to
// its callback, and the nonce of a token exchange. Both are 22 characters of
// URL-safe Base64 without "=" made from 16 bytes of getrandom(). When the
// kernel cannot give random bytes there is no value at all: the caller stops
// the sign-in instead of using something predictable.
#include <QString>
#include <optional>

namespace SignInRandom {

// A new browser sign-in state, or none when no random bytes are available.
std::optional<QString> state();
// A new nonce (same form as the state).
std::optional<QString> nonce();

// The encoding of both: standard Base64 with "+" as "-", "/" as "_" and no "=".
QString urlSafeBase64(const QByteArray& bytes);

// Equality of two texts in a time that does not depend on where they differ
// (only on their lengths).
bool constantTimeEquals(const QString& a, const QString& b);

// Test seam: replaces the source of random bytes (fills the buffer, returns
// false on failure). nullptr restores getrandom().
using ByteSource = bool (*)(unsigned char* buffer, std::size_t length);
void setByteSourceForTesting(ByteSource source);

} // namespace SignInRandom
