/*
 * Decides which base URLs the network clients use and whether a URL may carry credentials.
 * loopbackOverride accepts a test variable only when isLoopbackHttpUrl accepts it. endpoint joins
 * a base with a path and rejects anything that is not http(s) with a host. A refused variable
 * yields an empty base, which endpoint turns into an invalid URL, so requests to it fail.
 */
#include "platform/ServiceEndpoints.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QtGlobal>

namespace ServiceEndpoints {

namespace {

bool isHttpScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

bool isLoopbackHttpUrl(const QUrl& url)
{
    if (!url.isValid() || !isHttpScheme(url))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return (address.toIPv4Address() >> 24) == 127;
    // QUrl gives an IPv6 host without brackets, so "[::1]" reaches this comparison as ::1.
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool mayCarryCredentials(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().toLower() == QLatin1String("https"))
        return true;
    return isLoopbackHttpUrl(url);
}

QString loopbackOverride(const char* envName, const QString& builtIn)
{
    if (!qEnvironmentVariableIsSet(envName))
        return builtIn;
    const QString value = qEnvironmentVariable(envName).trimmed();
    if (value.isEmpty())
        return builtIn;
    if (isLoopbackHttpUrl(QUrl(value, QUrl::StrictMode)))
        return value;
    // The set of warned names is shared by every thread, so the mutex covers both the check and
    // the insert, and each variable is logged once per process.
    static QMutex mutex;
    static QSet<QByteArray> warned;
    QMutexLocker lock(&mutex);
    if (!warned.contains(envName)) {
        warned.insert(envName);
        qWarning("%s is not an http(s) URL of a loopback host; every request it was meant for is refused", envName);
    }
    return {};
}

QString serviceBaseUrl()
{
    return loopbackOverride("VANTOREL_TEST_SERVICE_URL", QStringLiteral(VANTOREL_SERVICE_BASE_URL));
}

QString chatCompletionsBaseUrl()
{
    return loopbackOverride("VANTOREL_TEST_OPENAI_URL", QStringLiteral("https://api.openai.com"));
}

QUrl endpoint(const QString& base, const QString& path)
{
    QString trimmed = base;
    while (trimmed.startsWith(QLatin1Char('/')))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed + path, QUrl::StrictMode);
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty())
        return {};
    return url;
}

} // namespace ServiceEndpoints
