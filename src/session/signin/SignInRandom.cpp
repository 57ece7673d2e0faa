/*
 * Makes the one-time values of a sign-in from kernel random bytes, with a replaceable byte source
 * for tests, and compares such values without an early exit.
 */
#include "session/signin/SignInRandom.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <sys/random.h>

namespace SignInRandom {

namespace {

bool kernelBytes(unsigned char* buffer, std::size_t length)
{
    std::size_t filled = 0;
    while (filled < length) {
        // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped;
        // an interrupted call is retried, and any other error gives up with false.
        const ssize_t n = getrandom(buffer + filled, length - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += std::size_t(n);
    }
    return true;
}

// Atomic, so a test that swaps the source cannot race with a thread that reads it.
std::atomic<ByteSource> g_source{nullptr};

std::optional<QString> randomToken()
{
    unsigned char bytes[16];
    const ByteSource source = g_source.load();
    // A null source means the kernel; the 16 bytes encode to 22 characters without padding.
    if (!(source ? source : kernelBytes)(bytes, sizeof bytes))
        return std::nullopt;
    return urlSafeBase64(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

} // namespace

QString urlSafeBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> state()
{
    return randomToken();
}

std::optional<QString> nonce()
{
    return randomToken();
}

bool constantTimeEquals(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Only a length mismatch returns early, so the time depends on the lengths and not on the
    // contents.
    if (x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

void setByteSourceForTesting(ByteSource source)
{
    g_source.store(source);
}

} // namespace SignInRandom
