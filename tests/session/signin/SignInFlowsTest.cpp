// Signing in against the loopback stub service: the e-mail code, the service's
// answers and failures, stale answers, expiry and sign-out.
#include "session/signin/SignInTestSession.h"

#include "pipeline/speech/TranscriptEvent.h"
#include "session/SessionTokenStore.h"
#include "session/signin/DeviceLabel.h"
#include "support/StartedTask.h"

#include <QJsonArray>

namespace {

using SignInFlowsTest = SignInTest;

// Queues a 200 answer on path whose compact JSON body carries session and email, the two fields an
// accepted sign-in returns.
void answerWithSession(StubServer& stub, const QString& path, const QString& token, const QString& email)
{
    stub.respond(QStringLiteral("POST"), path, 200,
                 QJsonDocument(QJsonObject{{QStringLiteral("session"), token}, {QStringLiteral("email"), email}})
                     .toJson(QJsonDocument::Compact));
}

TEST_F(SignInFlowsTest, EmailCodeSignsInAndClearsTheStartHint)
{
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    answerWithSession(stub, QStringLiteral("/auth/email/verify"), QStringLiteral("tok-mail"),
                      QStringLiteral("ana@example.com"));
    // This hint must be cleared by the successful verify further down.
    state().setLoginHint(QStringLiteral("登录后才能开始翻译字幕。"));

    state().requestEmailCode(QStringLiteral("  Ana@Example.COM \n"));
    // activating is already true before the stub answers. settled() has to pass before the outcome
    // is read.
    EXPECT_TRUE(state().activating());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(state().codeSent());
    EXPECT_EQ(state().accountEmail(), QStringLiteral("ana@example.com"));
    const auto start = stub.requests(QStringLiteral("/auth/email/start"));
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(bodyOf(start[0]), (QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@example.com")}}));
    // There is no session yet, so the start request goes out without an authorization header.
    EXPECT_FALSE(start[0].headers.contains(QStringLiteral("authorization"))) << "no token, no header";
    EXPECT_EQ(start[0].headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));

    // The typed code becomes 123456: the spaces and dash are dropped and the full-width five
    // becomes ASCII 5.
    state().verifyEmailCode(QStringLiteral("12 3-4５6"));
    ASSERT_TRUE(settled());
    const auto verify = stub.requests(QStringLiteral("/auth/email/verify"));
    ASSERT_EQ(verify.size(), 1u);
    // verify sends the address kept from the start step, the reduced digits and this
    // installation's device label.
    EXPECT_EQ(bodyOf(verify[0]),
              (QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@example.com")},
                           {QStringLiteral("code"), QStringLiteral("123456")},
                           {QStringLiteral("device"), DeviceLabel::forInstallation(session->settings())}}));
    EXPECT_TRUE(bodyOf(verify[0]).value(QStringLiteral("device")).toString().startsWith(QStringLiteral("Linux-")));

    EXPECT_EQ(state().sessionToken(), QStringLiteral("tok-mail"));
    // The token goes to the translator as well as into the state, so later translations use it.
    EXPECT_EQ(session->translator().current.sessionToken, QStringLiteral("tok-mail"));
    // A successful sign-in clears the start hint, the codeSent flag and any activation error.
    EXPECT_TRUE(state().loginHint().isEmpty());
    EXPECT_FALSE(state().codeSent());
    EXPECT_TRUE(state().activationError().isEmpty());
    EXPECT_EQ(state().status(), QStringLiteral("已登录"));

    // Signed in, later requests carry the token as a bearer token.
    state().requestEmailCode(QStringLiteral("ana@example.com"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(stub.requests(QStringLiteral("/auth/email/start")).back().headers.value(QStringLiteral("authorization")),
              QStringLiteral("Bearer tok-mail"));
}

TEST_F(SignInFlowsTest, AddressWithoutAtIsRefusedWithoutARequest)
{
    // No @ means the check fails locally. The error text is set, activating stays false and the
    // stub records no request.
    state().requestEmailCode(QStringLiteral("ana.example.com"));
    EXPECT_EQ(state().activationError(), QStringLiteral("邮箱格式不对"));
    EXPECT_FALSE(state().activating());
    EXPECT_TRUE(stub.requests().empty());
}

TEST_F(SignInFlowsTest, EveryAnswerOfTheServiceMapsToItsText)
{
    const QByteArray oversized = "{\"session\":\"" + QByteArray(100 * 1024, 'x') + "\"}";
    // Known codes map to fixed texts whatever the status. An unknown string code is shown after a
    // failure prefix. A non-string code or a non-JSON body falls back to the HTTP status. A 200
    // without a usable one-line session value gives the no-session text.
    const struct {
        int status;
        QByteArray body;
        const char* text;
    } cases[] = {
        {400, R"({"error":"invalid_code"})", "验证码不对"},
        {400, R"({"error":"code_expired"})", "验证码已过期，重新发一个"},
        {429, R"({"error":"too_many_attempts"})", "试错次数太多，重新发一个验证码"},
        {429, R"({"error":"rate_limited"})", "操作太频繁，稍等一下再试"},
        {429, R"({"error":"registration_limited"})", "今天从这个网络注册的账号太多了，明天再试"},
        {503, R"({"error":"email_unavailable"})", "邮件服务暂不可用，稍后再试"},
        {502, R"({"error":"email_send_failed"})", "验证码邮件发送失败，稍后再试"},
        {400, R"({"error":"email_required"})", "这个账号没有可用的邮箱，换个方式登录"},
        {400, R"({"error":"invalid_email"})", "邮箱格式不对"},
        {401, R"({"error":"invalid_token"})", "登录凭证无效，重试一次"},
        {409, R"({"error":"code_used"})", "登录凭证无效，重试一次"},
        {401, R"({"error":"unauthorized"})", "登录已过期，请重新登录"},
        {400, R"({"error":"cancelled"})", ""},
        {400, R"({"error":"apple_user_cancelled_authorize"})", ""},
        {400, R"({"error":"new_code"})", "失败：new_code"},
        {404, "<html>not here</html>", "失败：HTTP 404"},
        {500, R"({"error":7})", "失败：HTTP 500"},
        {302, "", "失败：HTTP 302"}, // redirects are answers, never followed
        {200, "[1,2]", "服务器没有返回会话"},
        {200, "<html></html>", "服务器没有返回会话"},
        {200, R"({"session":""})", "服务器没有返回会话"},
        {200, R"({"session":"a\nb"})", "服务器没有返回会话"},
        {200, oversized, "服务器没有返回会话"}, // more than the byte cap is not read
    };
    for (const auto& c : cases) {
        // Bodies starting with '<' are served as text/html; all others are labelled JSON.
        stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"), c.status, c.body,
                     c.body.startsWith('<') ? QStringLiteral("text/html") : QStringLiteral("application/json"));
        // An old error is planted first, so each case proves the text is replaced, including by
        // the empty text of the two cancel codes.
        state().setActivationError(QStringLiteral("earlier"));
        state().verifyEmailCode(QStringLiteral("1"));
        ASSERT_TRUE(settled()) << c.status;
        EXPECT_EQ(state().activationError(), QString::fromUtf8(c.text)) << c.status << " " << c.body.left(40).constData();
        // No failing answer may leave a token behind.
        EXPECT_TRUE(state().sessionToken().isEmpty());
    }
}

TEST_F(SignInFlowsTest, UnreachableServerSaysSo)
{
    stub.respond(QStringLiteral("GET"), QStringLiteral("/unused"), 200, "{}");
    // The variable is set before make, so the rebuilt session sends to a loopback port the stub
    // does not serve.
    ScopedEnv deadPort{"VANTOREL_TEST_SERVICE_URL", "http://127.0.0.1:9"};
    make(false);
    state().requestEmailCode(QStringLiteral("a@b.example"));
    ASSERT_TRUE(settled());
    // A connection failure is reported as a fixed prefix plus the transport's message, and no code
    // counts as sent.
    EXPECT_TRUE(state().activationError().startsWith(QStringLiteral("连不上服务器："))) << qPrintable(state().activationError());
    EXPECT_FALSE(state().codeSent());
}

TEST_F(SignInFlowsTest, AnswerOfASupersededRequestChangesNothing)
{
    auto gate = std::make_shared<StubServer::Gate>();
    // Headers are held back only for the first address, so the second request can finish while the
    // first still waits at the gate.
    stub.stream(
        QStringLiteral("POST"), QStringLiteral("/auth/email/start"),
        [gate](const StubServer::Request& request) {
            StubServer::Script script;
            if (request.body.contains("first@"))
                script.holdHeadersUntil(gate);
            return script.raw("{}");
        },
        200, QStringLiteral("application/json"));

    // The first request runs as a StartedTask so its end can be watched. waitUntil makes sure it
    // has reached the stub before the second begins.
    StartedTask<> first(flows().requestEmailCode(QStringLiteral("first@example.com")));
    ASSERT_TRUE(waitUntil([&] { return stub.requests().size() == 1; }));
    state().requestEmailCode(QStringLiteral("second@example.com"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().accountEmail(), QStringLiteral("second@example.com"));

    // codeSent is cleared by hand, so a late first answer that was wrongly applied would show up
    // by setting it again.
    state().setCodeSent(false);
    EXPECT_FALSE(first.done());
    gate->open();
    // The first answer arrives and is dropped: nothing it would set changes.
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_EQ(state().accountEmail(), QStringLiteral("second@example.com"));
    EXPECT_FALSE(state().codeSent());
}

TEST_F(SignInFlowsTest, ExpiryPausesTranslationsWhileCaptionsKeepRunning)
{
    make(true);
    ASSERT_TRUE(state().start());
    ASSERT_TRUE(state().running());
    // A finalized line before expiry sends work to the translator; the request count taken next is
    // the baseline.
    session->transcriber().deliver(TranscriptEvent::makeFinalized(QStringLiteral("before expiry")));
    const qsizetype requestsBefore = session->translator().requests.size();

    // Expiry drops the token from memory and from the stored token. It pauses translation for the
    // session reason and shows an error banner whose action leads to login.
    state().sessionExpired();
    EXPECT_TRUE(state().sessionToken().isEmpty());
    EXPECT_TRUE(state().tokens().load(session->settings()).token.isEmpty()) << "the token left the keyring";
    EXPECT_TRUE(state().translationPaused());
    EXPECT_EQ(state().pauseReason(), CaptionState::PauseReason::session);
    ASSERT_TRUE(state().errorBanner());
    EXPECT_EQ(state().errorBanner()->text, QStringLiteral("登录已过期，重新登录后继续翻译"));
    EXPECT_EQ(state().errorBanner()->severity, CaptionBanner::Severity::error);
    EXPECT_EQ(state().errorBanner()->action, CaptionBanner::Action::login);
    EXPECT_EQ(state().status(), QStringLiteral("登录已过期"));

    // Captions go on with the source text; nothing is sent for translation.
    session->transcriber().deliver(TranscriptEvent::makeFinalized(QStringLiteral("after expiry")));
    // Advancing the fake clock by 5 seconds lets any delayed work run before the request count is
    // compared.
    session->clock().advance(5.0);
    EXPECT_TRUE(state().running());
    // The line may already be committed or still pending, so either list counts.
    EXPECT_TRUE(state().committedEn().contains(QStringLiteral("after expiry"))
                || state().pendingEn().contains(QStringLiteral("after expiry")));
    EXPECT_EQ(session->translator().requests.size(), requestsBefore);

    // Signing in again lifts the pause and takes the login banner away.
    answerWithSession(stub, QStringLiteral("/auth/email/verify"), QStringLiteral("tok-again"), QString());
    // A new session lifts the pause and removes the login banner in one step.
    state().verifyEmailCode(QStringLiteral("111111"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().sessionToken(), QStringLiteral("tok-again"));
    EXPECT_FALSE(state().translationPaused());
    EXPECT_FALSE(state().errorBanner());
}

TEST_F(SignInFlowsTest, LateUnauthorisedAnswerDoesNotStrandASignInUnderWay)
{
    make(true);
    state().sessionExpired();
    auto gate = std::make_shared<StubServer::Gate>();
    stub.stream(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"),
                StubServer::Script().holdHeadersUntil(gate).raw(R"({"session":"tok-new"})"), 200,
                QStringLiteral("application/json"));
    // A sign-in is started after expiry and held at the gate with its answer not yet sent.
    state().verifyEmailCode(QStringLiteral("123456"));
    ASSERT_TRUE(waitUntil([&] { return stub.requests().size() == 1; }));

    // A translation that was out with the old token is refused meanwhile.
    const quint64 generation = state().runtime().authGeneration.current();
    state().sessionExpired();
    // An expiry while no token is held leaves the auth generation unchanged. So the held sign-in
    // is not treated as stale, and its token is taken once the gate opens.
    EXPECT_EQ(state().runtime().authGeneration.current(), generation) << "the token did not change";

    gate->open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(state().sessionToken(), QStringLiteral("tok-new"));
}

TEST_F(SignInFlowsTest, AcceptedSessionRemovesOnlyTheLoginBanner)
{
    answerWithSession(stub, QStringLiteral("/auth/email/verify"), QStringLiteral("tok"), QString());
    // This banner's action is retry, not login, so an accepted session must leave it in place.
    state().setErrorBanner(CaptionBanner{QStringLiteral("部分字幕未翻译完成，可重试"), CaptionBanner::Severity::info,
                                         CaptionBanner::Action::retry});
    state().verifyEmailCode(QStringLiteral("1"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(state().errorBanner());
    EXPECT_EQ(state().errorBanner()->action, CaptionBanner::Action::retry);
}

TEST_F(SignInFlowsTest, SignOutRemovesTheTokenAndKeepsTheAddress)
{
    make(true);
    // Sign-out removes only the token: the address stays in the state and in settings.
    state().setAccountEmail(QStringLiteral("ana@example.com"));
    state().signOut();
    EXPECT_TRUE(state().sessionToken().isEmpty());
    EXPECT_TRUE(state().tokens().load(session->settings()).token.isEmpty());
    EXPECT_EQ(state().accountEmail(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(session->settings().string(QStringLiteral("accountEmail")), QStringLiteral("ana@example.com"));
    // While idle, sign-out shows no banner and pauses nothing.
    EXPECT_FALSE(state().errorBanner()) << "no banner while idle";
    EXPECT_FALSE(state().translationPaused());
    EXPECT_EQ(state().status(), QStringLiteral("已退出登录"));

    // With captions running, the same call keeps them going with source text only. It pauses
    // translation and raises a login banner.
    make(true);
    ASSERT_TRUE(state().start());
    state().signOut();
    EXPECT_TRUE(state().running());
    EXPECT_TRUE(state().translationPaused());
    ASSERT_TRUE(state().errorBanner());
    EXPECT_EQ(state().errorBanner()->text, QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译"));
    EXPECT_EQ(state().errorBanner()->action, CaptionBanner::Action::login);
    EXPECT_EQ(state().status(), QStringLiteral("已退出登录"));
}

TEST_F(SignInFlowsTest, ProvidersProbeReadsOnlyBooleans)
{
    // Only JSON true counts. A string such as "yes" reads as false, status 500 leaves both false,
    // and an array body gives nothing.
    const struct {
        int status;
        QByteArray body;
        SignInProviders expected;
    } cases[] = {
        {200, R"({"google":true})", {true, false}},
        {200, R"({"google":"yes","apple":true})", {false, true}},
        {500, R"({"google":true,"apple":true})", {false, false}},
        {200, "[true]", {false, false}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh session and an empty request log, so exactly one probe request is
        // seen.
        make(false);
        stub.respond(QStringLiteral("GET"), QStringLiteral("/auth/providers"), c.status, c.body);
        stub.clearRequests();
        // A failure keeps the value unchanged: wait for the probe itself to end.
        const QCoro::Task<> probe = state().signInFlows().probeProviders();
        ASSERT_TRUE(waitUntil([&] { return probe.isReady(); }));
        ASSERT_EQ(stub.requests().size(), 1u);
        EXPECT_EQ(state().serverProviders(), c.expected) << c.body.constData();
        // The probe is sent without an authorization header.
        EXPECT_FALSE(stub.requests()[0].headers.contains(QStringLiteral("authorization")));
    }
}

} // namespace
