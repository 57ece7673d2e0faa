// The browser sign-in: the page opened, the callback and its state, the time
// limit on the session clock, cancel and the providers that are offered.
#include "session/signin/SignInTestSession.h"

#include "session/signin/SignInRandom.h"
#include "support/StartedTask.h"

#include <QRegularExpression>

namespace {

// Every test here starts with both providers enabled and a handoff answer ready, so the Google or
// Apple page can be opened without first probing the stub.
class WebSignInTest : public SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        // The pair is Google first, then Apple, as the provider test below shows when only the
        // second enables an Apple page.
        state().setServerProviders({true, true});
        // Each handoff returns the same token, so tests tell requests apart by counting what the
        // stub recorded.
        stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/handoff"), 200,
                     R"({"session":"tok-web","email":"web@example.com"})");
    }

    // Starts a Google sign-in and returns the state the page was given.
    QString startGoogle()
    {
        state().signInWithGoogle();
        EXPECT_EQ(opened.size(), 1);
        // The EXPECT above does not stop the test; when no page was opened an empty state is
        // returned so the caller still runs.
        return opened.isEmpty() ? QString() : query(opened.back(), "state");
    }

    // Hands `link` to the sign-in; true when it was dealt with at once, so no
    // request to the service is under way for it.
    bool handledWithoutARequest(const QUrl& link)
    {
        // done() read right after the call is true only when the callback finished without waiting
        // on a network reply.
        const StartedTask<> handled(flows().handleAuthCallback(link));
        return handled.done();
    }
};

TEST_F(WebSignInTest, CallbackWithTheRightStateHandsOffAndSignsIn)
{
    state().signInWithGoogle();
    // A second tap while a sign-in is pending opens no second page.
    state().signInWithGoogle(); // a second tap while the first is under way
    ASSERT_EQ(opened.size(), 1);
    const QUrl page = opened[0];
    EXPECT_EQ(page.scheme(), QStringLiteral("http")) << "loopback test base";
    EXPECT_EQ(page.path(), QStringLiteral("/auth/google/start"));
    EXPECT_TRUE(query(page, "device").startsWith(QStringLiteral("Linux-")));
    const QString webState = query(page, "state");
    // The state is 22 characters from the URL-safe base64 alphabet, with no padding.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}$")).match(webState).hasMatch());
    // The device item comes first in the query, ahead of the state.
    EXPECT_EQ(QUrlQuery(page).queryItems().first().first, QStringLiteral("device"));
    EXPECT_EQ(state().pendingWebState(), webState);
    EXPECT_TRUE(state().activating());
    EXPECT_EQ(state().status(), QStringLiteral("已在浏览器打开 Google 登录…"));

    // Links that are not this sign-in's callback change nothing.
    for (const QUrl& wrong : {callback(QStringLiteral("forged-state-0000000000"), QStringLiteral("&code=c1")),
                              callback(webState.left(21), QStringLiteral("&code=c1")),
                              QUrl(QStringLiteral("vantorel://signed-in?code=c1")),
                              QUrl(QStringLiteral("vantorel://other?state=") + webState + QStringLiteral("&code=c1"))}) {
        // The wrong links are a forged state, the real state cut to 21 characters (so a prefix is
        // not enough), a missing state, and the right state under another host. Each must finish
        // at once and leave the pending state and activation untouched.
        EXPECT_TRUE(handledWithoutARequest(wrong)) << qPrintable(wrong.toString());
        EXPECT_EQ(state().pendingWebState(), webState) << qPrintable(wrong.toString());
        EXPECT_TRUE(state().activating());
    }
    EXPECT_TRUE(stub.requests(QStringLiteral("/auth/handoff")).empty());

    const QUrl good = callback(webState, QStringLiteral("&code=one-time&code=second"));
    state().handleAuthCallback(good);
    // The pending state is cleared as soon as the callback is accepted, before the handoff reply
    // arrives, so a second copy of the link cannot start another handoff.
    EXPECT_FALSE(state().pendingWebState());
    ASSERT_TRUE(settled());
    const auto handoff = stub.requests(QStringLiteral("/auth/handoff"));
    ASSERT_EQ(handoff.size(), 1u);
    EXPECT_EQ(bodyOf(handoff[0]), (QJsonObject{{QStringLiteral("code"), QStringLiteral("one-time")}}));
    EXPECT_EQ(state().sessionToken(), QStringLiteral("tok-web"));
    EXPECT_EQ(state().accountEmail(), QStringLiteral("web@example.com"));

    // The same link again (replayed) is ignored.
    state().setSessionToken(QString());
    EXPECT_TRUE(handledWithoutARequest(good));
    EXPECT_EQ(stub.requests(QStringLiteral("/auth/handoff")).size(), 1u);
    EXPECT_TRUE(state().sessionToken().isEmpty());
}

TEST_F(WebSignInTest, CallbackWithAnErrorEndsTheSignIn)
{
    const struct {
        const char* error;
        const char* text;
    } cases[] = {{"cancelled", ""}, {"invalid_token", "登录凭证无效，重试一次"}, {"weird", "失败：weird"}};
    for (const auto& c : cases) {
        // Clearing the captured pages lets startGoogle's one-page check hold for every case.
        opened.clear();
        const QString webState = startGoogle();
        state().handleAuthCallback(callback(webState, QStringLiteral("&error=") + QString::fromLatin1(c.error)));
        EXPECT_FALSE(state().activating()) << c.error;
        EXPECT_FALSE(state().pendingWebState());
        EXPECT_EQ(state().activationError(), QString::fromUtf8(c.text));
        EXPECT_EQ(state().status(), QStringLiteral("就绪"));
    }
    opened.clear();
    const QString webState = startGoogle();
    // A callback with neither code nor error still ends the sign-in, but sets no error.
    state().handleAuthCallback(callback(webState, QStringLiteral("&other=1")));
    EXPECT_FALSE(state().activating()) << "neither code nor error";
    EXPECT_TRUE(state().activationError().isEmpty());
}

TEST_F(WebSignInTest, NoCallbackWithinTheTimeLimitExpiresTheSignIn)
{
    const QString webState = startGoogle();
    // At 179 s on the session clock the sign-in is still live; one more second reaches 180 s and
    // expires it, so the limit is met at exactly 180 s.
    session->clock().advance(179.0);
    EXPECT_TRUE(state().activating());
    EXPECT_EQ(state().pendingWebState(), webState);

    session->clock().advance(1.0);
    EXPECT_FALSE(state().activating());
    EXPECT_FALSE(state().pendingWebState());
    EXPECT_EQ(state().activationError(), QStringLiteral("登录超时，请重试"));
    // Unlike cancel, which resets the status to ready, a timeout leaves the browser status text in
    // place.
    EXPECT_EQ(state().status(), QStringLiteral("已在浏览器打开 Google 登录…")) << "the status keeps its text";

    // Once expired, the state is forgotten, so even a late callback with the right state is
    // finished with no handoff.
    EXPECT_TRUE(handledWithoutARequest(callback(webState, QStringLiteral("&code=late"))));
    EXPECT_TRUE(stub.requests(QStringLiteral("/auth/handoff")).empty());
}

TEST_F(WebSignInTest, TimeAsleepCountsTowardsTheLimit)
{
    double boot = 5000.0;
    // The injected boot clock counts time asleep; the session clock does not.
    flows().setBootSeconds([&boot] { return boot; });
    startGoogle();
    // The machine slept for 170 s: the session clock did not move, the boot
    // clock did. The next wake-up within 15 s notices.
    boot += 170.0;
    // Boot time since the start is 170 s, under 180, so the sign-in stays live even though a
    // session-clock wake-up ran.
    session->clock().advance(14.0);
    EXPECT_TRUE(state().activating());
    boot += 15.0;
    // The boot clock now reads 185 s since the start, so this wake-up expires the sign-in after
    // only 29 s on the session clock.
    session->clock().advance(15.0);
    EXPECT_FALSE(state().activating());
    EXPECT_EQ(state().activationError(), QStringLiteral("登录超时，请重试"));
}

TEST_F(WebSignInTest, CancelAndNewRequestsEndThePendingSignIn)
{
    QString webState = startGoogle();
    state().cancelSignIn();
    EXPECT_FALSE(state().activating());
    EXPECT_FALSE(state().pendingWebState());
    EXPECT_EQ(state().status(), QStringLiteral("就绪"));
    // A callback with the cancelled state is ignored, and running 200 s past the start shows the
    // cancelled sign-in's time limit no longer fires.
    state().handleAuthCallback(callback(webState, QStringLiteral("&code=c")));
    session->clock().advance(200.0);
    EXPECT_TRUE(state().activationError().isEmpty()) << "the time limit of a cancelled sign-in does not fire";

    opened.clear();
    webState = startGoogle();
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    // Asking for an email code drops the pending browser state at once, before the stub replies.
    state().requestEmailCode(QStringLiteral("a@b.example"));
    EXPECT_FALSE(state().pendingWebState());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(handledWithoutARequest(callback(webState, QStringLiteral("&code=c"))));
    EXPECT_TRUE(stub.requests(QStringLiteral("/auth/handoff")).empty());
}

// A byte source that always fails, standing for a system that cannot supply random bytes.
bool noRandomBytes(unsigned char*, std::size_t)
{
    return false;
}

TEST_F(WebSignInTest, ProvidersAndFailuresBeforeThePageOpens)
{
    // With neither provider enabled, each button sets a not-configured error and opens no page.
    state().setServerProviders({false, false});
    state().signInWithGoogle();
    EXPECT_EQ(state().activationError(), QStringLiteral("Google 登录尚未配置"));
    state().signInWithApple();
    EXPECT_EQ(state().activationError(), QStringLiteral("Apple 登录尚未配置"));
    EXPECT_TRUE(opened.isEmpty());

    // Apple always goes through the browser page here.
    state().setServerProviders({false, true});
    state().signInWithApple();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/auth/apple/start"));
    EXPECT_EQ(state().status(), QStringLiteral("已在浏览器打开 Apple 登录…"));
    state().cancelSignIn();

    // Without random bytes there is no state, so no sign-in.
    state().setServerProviders({true, true});
    SignInRandom::setByteSourceForTesting(noRandomBytes);
    state().signInWithGoogle();
    // The real byte source is restored right after the one call, so nothing later in the test
    // draws from the failing one.
    SignInRandom::setByteSourceForTesting(nullptr);
    EXPECT_EQ(state().activationError(), QStringLiteral("系统无法生成安全的随机数，登录已取消"));
    EXPECT_FALSE(state().activating());
    // Still only the Apple page from earlier: the failure comes before any page is opened.
    EXPECT_EQ(opened.size(), 1);

    // No browser to open the page: the sign-in ends at once.
    flows().setUrlOpener([](const QUrl&) { return false; });
    state().signInWithGoogle();
    EXPECT_EQ(state().activationError(), QStringLiteral("无法打开浏览器"));
    EXPECT_FALSE(state().activating());
    EXPECT_FALSE(state().pendingWebState());
}

} // namespace
