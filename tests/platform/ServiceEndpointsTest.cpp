#include "platform/ServiceEndpoints.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceEndpoints, AcceptsOnlyLoopbackHttpUrls)
{
    for (const char* url : {"http://127.0.0.1:8080", "https://127.1.2.3", "http://localhost:1/", "http://[::1]:9"})
        EXPECT_TRUE(ServiceEndpoints::isLoopbackHttpUrl(QUrl(url))) << url;
    for (const char* url : {"http://128.0.0.1", "https://example.com", "ftp://127.0.0.1", "http://localhost.example.com",
                            "http://127.0.0.1.example.com", "file:///tmp/x", "127.0.0.1:80", ""})
        EXPECT_FALSE(ServiceEndpoints::isLoopbackHttpUrl(QUrl(url))) << url;
}

TEST(ServiceEndpoints, TestOverridesApplyOnlyToLoopbackHosts)
{
    const QString builtIn = QStringLiteral("https://api.example.org");
    qputenv("VT_ENDPOINT_TEST_URL", "http://127.0.0.1:4567");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), "http://127.0.0.1:4567");
    qputenv("VT_ENDPOINT_TEST_URL", "http://attacker.example.net");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), builtIn);
    qputenv("VT_ENDPOINT_TEST_URL", "not a url");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), builtIn);
    qunsetenv("VT_ENDPOINT_TEST_URL");
    EXPECT_EQ(ServiceEndpoints::loopbackOverride("VT_ENDPOINT_TEST_URL", builtIn), builtIn);

    qputenv("VANTOREL_TEST_SERVICE_URL", "https://example.com");
    EXPECT_EQ(ServiceEndpoints::serviceBaseUrl(), QStringLiteral(VANTOREL_SERVICE_BASE_URL));
    qunsetenv("VANTOREL_TEST_SERVICE_URL");
    EXPECT_EQ(ServiceEndpoints::chatCompletionsBaseUrl(), "https://api.openai.com");
}

TEST(ServiceEndpoints, CredentialsGoOnlyOverHttpsOrToLoopback)
{
    EXPECT_TRUE(ServiceEndpoints::mayCarryCredentials(QUrl("https://api.example.org/translate")));
    EXPECT_TRUE(ServiceEndpoints::mayCarryCredentials(QUrl("http://127.0.0.1:1/translate")));
    EXPECT_FALSE(ServiceEndpoints::mayCarryCredentials(QUrl("http://api.example.org/translate")));
    EXPECT_FALSE(ServiceEndpoints::mayCarryCredentials(QUrl("https:///translate")));
}

TEST(ServiceEndpoints, JoinsBaseAndPathWhateverTheSlashes)
{
    for (const char* base : {"https://h.example/api", "https://h.example/api/", "https://h.example/api///"})
        EXPECT_EQ(ServiceEndpoints::endpoint(base, "/translate"), QUrl("https://h.example/api/translate")) << base;
    EXPECT_FALSE(ServiceEndpoints::endpoint("", "/translate").isValid());
    EXPECT_FALSE(ServiceEndpoints::endpoint("/", "/translate").isValid());
    EXPECT_FALSE(ServiceEndpoints::endpoint("mailto:x@y", "/translate").isValid());
}

} // namespace
