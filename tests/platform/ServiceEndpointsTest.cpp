/*
 * Checks which URLs count as loopback http(s), how a test variable may replace a built-in base URL
 * only with such an address, which URLs may carry credentials, and how a base and a path are
 * joined. A refused override gives an empty base, from which endpoint makes no valid URL, and one
 * warning per variable is logged.
 */
#include "platform/ServiceEndpoints.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(ServiceEndpoints, AcceptsOnlyLoopbackHttpUrls)
{
    // Any 127.x.y.z address, localhost and [::1] pass, over https as well as http, with or without
    // a port or path.
    for (const char* url : {"http://127.0.0.1:8080", "https://127.1.2.3", "http://localhost:1/", "http://[::1]:9"})
        EXPECT_TRUE(ServiceEndpoints::isLoopbackHttpUrl(QUrl(url))) << url;
    for (const char* url : {"http://128.0.0.1", "https://example.com", "ftp://127.0.0.1", "http://localhost.example.com",
                            "http://127.0.0.1.example.com", "file:///tmp/x", "127.0.0.1:80", ""})
        EXPECT_FALSE(ServiceEndpoints::isLoopbackHttpUrl(QUrl(url))) << url;
}

// Gathered by collectWarnings while it is the Qt message handler; messages of other types are
// dropped.
QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

// A test address that is not loopback never falls back to the built-in host:
// the base is refused (no endpoint can be made from it), and the log says why
// once per variable.
TEST(ServiceEndpoints, TestOverridesApplyOnlyToLoopbackHostsAndRefuseAnythingElse)
{
    const QString builtIn = QStringLiteral("https://api.example.org");
    // A loopback value is used as given, while a blank or unset variable falls back to the
    // built-in base.
    qputenv("VT_ENDPOINT_TEST_URL", "http://127.0.0.1:4567");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), "http://127.0.0.1:4567");
    qputenv("VT_ENDPOINT_TEST_URL", "  ");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), builtIn);
    qunsetenv("VT_ENDPOINT_TEST_URL");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), builtIn);

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&collectWarnings);
    // Each value that is not a loopback http(s) URL gives an empty base, never the built-in one.
    for (const char* value : {"http://attacker.example.net", "not a url", "https://example.com"}) {
        qputenv("VT_ENDPOINT_TEST_URL", value);
        const QString base = ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn);
        EXPECT_EQ(base, QString()) << value;
        EXPECT_FALSE(ServiceEndpoints::endpoint(base, QStringLiteral("/translate")).isValid()) << value;
    }
    qunsetenv("VT_ENDPOINT_TEST_URL");
    qputenv("VANTOREL_TEST_SERVICE_URL", "https://example.com");
    // Called twice, yet the count below allows one warning per variable, two in all: one for the
    // three bad values above and one for these two calls.
    EXPECT_EQ(ServiceEndpoints::serviceBaseUrl(), QString());
    EXPECT_EQ(ServiceEndpoints::serviceBaseUrl(), QString());
    qunsetenv("VANTOREL_TEST_SERVICE_URL");
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 2) << qPrintable(warnings.join(QLatin1Char('\n')));
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("VT_ENDPOINT_TEST_URL is not an http(s) URL of a loopback host")));
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("VANTOREL_TEST_SERVICE_URL is not an http(s) URL of a loopback host")));

    // With the variable unset, the base is the compile-time default.
    EXPECT_EQ(ServiceEndpoints::serviceBaseUrl(), QStringLiteral(VANTOREL_SERVICE_BASE_URL));
    EXPECT_EQ(ServiceEndpoints::chatCompletionsBaseUrl(), "https://api.openai.com");
}

TEST(ServiceEndpoints, CredentialsGoOnlyOverHttpsOrToLoopback)
{
    // https to any host, or http to loopback, may carry credentials; plain http elsewhere and
    // https without a host may not.
    EXPECT_TRUE(ServiceEndpoints::mayCarryCredentials(QUrl("https://api.example.org/translate")));
    EXPECT_TRUE(ServiceEndpoints::mayCarryCredentials(QUrl("http://127.0.0.1:1/translate")));
    EXPECT_FALSE(ServiceEndpoints::mayCarryCredentials(QUrl("http://api.example.org/translate")));
    EXPECT_FALSE(ServiceEndpoints::mayCarryCredentials(QUrl("https:///translate")));
}

TEST(ServiceEndpoints, JoinsBaseAndPathWhateverTheSlashes)
{
    // Any number of trailing slashes on the base collapse, so exactly one slash separates base and
    // path.
    for (const char* base : {"https://h.example/api", "https://h.example/api/", "https://h.example/api///"})
        EXPECT_EQ(ServiceEndpoints::endpoint(base, "/translate"), QUrl("https://h.example/api/translate")) << base;
    // An empty base, a bare slash and a URL without a host all give an invalid URL.
    EXPECT_FALSE(ServiceEndpoints::endpoint("", "/translate").isValid());
    EXPECT_FALSE(ServiceEndpoints::endpoint("/", "/translate").isValid());
    EXPECT_FALSE(ServiceEndpoints::endpoint("mailto:x@y", "/translate").isValid());
}

} // namespace
