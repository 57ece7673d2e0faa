// Signing in end to end: the loopback stub service, a real keyring (Secret
// Service on a private bus) and a second process that hands the browser's
// callback link to this one.
#include "platform/SingleInstance.h"
#include "support/KeyringSession.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "session/signin/SignInTestSession.h"

namespace {

const QString kService = QStringLiteral("Vantorel");
const QString kAccount = QStringLiteral("session-token");

class SignInSystemTest : public SessionTest, protected KeyringSession {
protected:
    void SetUp() override
    {
        // The private-bus keyring must be running before anything reads or writes secrets, so a
        // failure ends SetUp at once and prints the keyring's own error text.
        ASSERT_TRUE(startSession()) << qPrintable(secrets.error());
        // The opener records each URL and returns true, so the sign-in flows act as if a browser
        // took the page; the recorded link is how the test learns the state it must echo back.
        state->signInFlows().setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

    // waitUntil keeps the event loop turning, so replies from the stub can arrive while the check
    // waits for the session to leave its activating state.
    bool settled() { return waitUntil([&] { return !state->activating(); }); }

    QList<QUrl> opened;
};

TEST_F(SignInSystemTest, EmailCodePutsTheTokenInTheKeyringAndSignOutRemovesIt)
{
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"), 200,
                 R"({"session":"tok-7c1e90","email":"ana@example.com"})");
    // With no stored token the start is refused but leaves a login hint; that hint must be gone
    // once sign-in succeeds.
    ASSERT_FALSE(state->start()) << "no token: the start is refused with a hint";
    EXPECT_FALSE(state->loginHint().isEmpty());

    state->requestEmailCode(QStringLiteral("ana@example.com"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(state->codeSent()) << qPrintable(state->activationError());
    state->verifyEmailCode(QStringLiteral("246810"));
    ASSERT_TRUE(settled());

    EXPECT_EQ(state->sessionToken(), QStringLiteral("tok-7c1e90"));
    // The token is read back through the external secret tool under the same service and account,
    // not through the session, so this proves it really reached the keyring.
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("tok-7c1e90"));
    EXPECT_TRUE(state->loginHint().isEmpty());
    EXPECT_FALSE(settings.contains(QStringLiteral("sessionToken"))) << "never in the settings file";

    state->signOut();
    // After sign-out the lookup yields std::nullopt, meaning no entry at all, rather than an empty
    // secret.
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), std::nullopt);
    EXPECT_EQ(state->status(), QStringLiteral("已退出登录"));
}

TEST_F(SignInSystemTest, CallbackOpenedInASecondProcessSignsInTheRunningOne)
{
    // This process claims the single-instance lock in the private runtime directory and must come
    // out primary, so the helper started below is the one that finds the lock taken.
    SingleInstance instance(QStringLiteral("vantorel"), home.runtimeDir());
    ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::primary) << qPrintable(instance.errorString());
    QObject::connect(&instance, &SingleInstance::argumentsReceived, [this](const QStringList& arguments) {
        for (const QString& argument : arguments) {
            // Only arguments with the callback scheme reach the sign-in; every other forwarded
            // argument is dropped.
            if (argument.startsWith(QLatin1String("vantorel:")))
                state->handleAuthCallback(QUrl(argument));
        }
    });
    stub.respond(QStringLiteral("GET"), QStringLiteral("/auth/providers"), 200, R"({"google":true,"apple":false})");
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/handoff"), 200,
                 R"({"session":"tok-web-55aa","email":"web@example.com"})");
    state->probeProviders();
    // The provider probe is asynchronous, and a Google sign-in started before its reply would be
    // refused as not configured.
    ASSERT_TRUE(waitUntil([&] { return state->serverProviders().google; }));

    state->signInWithGoogle();
    ASSERT_EQ(opened.size(), 1);
    // The callback link built below must carry this exact state, or the running instance ignores
    // it.
    const QString webState = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("state"));

    // What the browser does: start the application with the callback link.
    TestProcess second;
    QProcessEnvironment env = toolEnvironment();
    // The helper gets the same runtime directory, so it looks for the lock this process holds.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtimeDir());
    second.setProcessEnvironment(env);
    second.start(toolPath("vt-instance"), {QStringLiteral("vantorel://signed-in?state=") + webState
                                           + QStringLiteral("&code=handoff-1")});
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_THAT(second.end(), ExitedWith(0));

    // The token appears only after the handoff request to the stub has been answered, so this
    // waits rather than checking at once.
    ASSERT_TRUE(waitUntil([&] { return !state->sessionToken().isEmpty(); }));
    ASSERT_EQ(stub.requests(QStringLiteral("/auth/handoff")).size(), 1u);
    // The handoff body holds the one-time code alone; the state is checked locally and never sent.
    EXPECT_EQ(QJsonDocument::fromJson(stub.requests(QStringLiteral("/auth/handoff"))[0].body).object(),
              (QJsonObject{{QStringLiteral("code"), QStringLiteral("handoff-1")}}));
    EXPECT_EQ(state->accountEmail(), QStringLiteral("web@example.com"));
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("tok-web-55aa"));
}

} // namespace
