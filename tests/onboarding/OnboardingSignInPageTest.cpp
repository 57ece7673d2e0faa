// The first-run sign-in page: the account state it shows, the sign-in rules
// through its own controls, "取消" only while choosing, and the typed address
// kept across "换个邮箱".
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingSignInPage.h"
#include "session/CaptionState.h"
#include "session/SessionTestEnvironment.h"
#include "support/ScriptedSession.h"
#include "support/StubServer.h"
#include "support/WaitUntil.h"
#include "views/SignInControls.h"
#include "views/SignInTile.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using AccountState = SignInFormRules::AccountState;

class OnboardingSignInPageTest : public SessionTest {
protected:
    void open(QJsonObject script = {})
    {
        // The page is built on the session's state, so it is destroyed before the session is
        // replaced.
        page.reset();
        // Script preferences are kept and only uiLanguage is forced to zh-Hans, so the expected
        // texts stay in one language.
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
        script.insert(QStringLiteral("preferences"), preferences);
        session = std::make_unique<ScriptedSession>(script);
        page = std::make_unique<OnboardingSignInPage>(session->state());
        page->resize(540, 420);
        page->show();
    }
    CaptionState& state() { return session->state(); }

    StubServer stub;
    // Members initialise in declaration order, so stub already exists when its baseUrl is read.
    // The variable is also restored before the stub is destroyed.
    ScopedEnv serviceUrl{"VANTOREL_TEST_SERVICE_URL", stub.baseUrl().toUtf8()};
    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<OnboardingSignInPage> page;
};

TEST_F(OnboardingSignInPageTest, SignedInShowsTheAddressOrTheWordAccount)
{
    const struct {
        QString email;
        QString shown;
    } cases[] = {
        {QStringLiteral("ana@example.com"), QStringLiteral("已登录：ana@example.com")},
        {QString(), QStringLiteral("账号")},
        {QStringLiteral("<b>x</b>@example.com"), QStringLiteral("已登录：<b>x</b>@example.com")},
    };
    // Each case reopens with a fresh session, so the signed-in state and email come only from that
    // case's script.
    for (const auto& c : cases) {
        open({{QStringLiteral("signedIn"), true},
              {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("accountEmail"), c.email}}}});
        EXPECT_EQ(page->title()->text(), QStringLiteral("登录"));
        EXPECT_EQ(page->shownState(), AccountState::signedIn);
        EXPECT_TRUE(page->signedInPart()->isVisible());
        EXPECT_FALSE(page->codeSentPart()->isVisible());
        EXPECT_FALSE(page->choosingPart()->isVisible());
        EXPECT_EQ(page->signedInText()->text(), c.shown);
        // Plain-text format keeps an address containing tags from being rendered as rich text.
        EXPECT_EQ(page->signedInText()->textFormat(), Qt::PlainText);
    }
    // Signing out elsewhere brings the choosing state back at once.
    state().setSessionToken(QString());
    EXPECT_EQ(page->shownState(), AccountState::signedOut);
    EXPECT_TRUE(page->choosingPart()->isVisible());
}

TEST_F(OnboardingSignInPageTest, TheSignInRulesHoldOnThisPage)
{
    // Which tiles show and whether the form is open, as on the settings page.
    const struct {
        const char* what;
        // In these rows the first flag of the pair matches the google column and the second
        // matches the apple column.
        SignInProviders providers;
        bool google, apple, emailTile, formOpen;
    } offered[] = {
        {"nothing offered: no tile, the form is open", {false, false}, false, false, false, true},
        {"Apple through the service", {false, true}, false, true, true, false},
        {"Google and Apple", {true, true}, true, true, true, false},
    };
    for (const auto& c : offered) {
        open();
        state().setServerProviders(c.providers);
        EXPECT_EQ(page->controls()->google()->isVisible(), c.google) << c.what;
        EXPECT_EQ(page->controls()->apple()->isVisible(), c.apple) << c.what;
        EXPECT_EQ(page->controls()->emailTile()->isVisible(), c.emailTile) << c.what;
        EXPECT_EQ(page->controls()->emailForm()->isVisible(), c.formOpen) << c.what;
        // Where the email tile exists, the form starts closed. Clicking the tile opens it, which
        // showEmailSignIn reports, and a second click closes it.
        if (c.emailTile) {
            page->controls()->emailTile()->click();
            EXPECT_TRUE(page->controls()->emailForm()->isVisible()) << c.what;
            EXPECT_TRUE(page->showEmailSignIn()) << c.what;
            page->controls()->emailTile()->click();
            EXPECT_FALSE(page->controls()->emailForm()->isVisible()) << c.what;
        }
    }

    // The send button needs an "@"; the verify button six digits, blanks and
    // full-width digits allowed.
    EXPECT_EQ(page->controls()->emailField()->placeholderText(), QStringLiteral("邮箱"));
    // Asserted before use, because the next line dereferences the ring.
    ASSERT_NE(VTFocusRing::of(page->controls()->emailField()), nullptr);
    EXPECT_EQ(VTFocusRing::of(page->controls()->emailField())->radius(), 6);
    const struct {
        QString typed;
        bool enabled;
    } emails[] = {{QStringLiteral("ana"), false}, {QStringLiteral("ana@example.com"), true}};
    for (const auto& c : emails) {
        page->controls()->emailField()->setText(c.typed);
        EXPECT_EQ(page->controls()->sendButton()->isEnabled(), c.enabled) << qPrintable(c.typed);
        // email() returns the field's text as typed, whether or not the send button is enabled.
        EXPECT_EQ(page->email(), c.typed);
    }
    state().setAccountEmail(QStringLiteral("ana@example.com"));
    // The account email is set before codeSent, and the code-sent message names that address.
    state().setCodeSent(true);
    EXPECT_EQ(page->shownState(), AccountState::codeSent);
    EXPECT_EQ(page->codeSentText()->text(), QStringLiteral("验证码已发到 ana@example.com，10 分钟内有效。"));
    // Blanks are ignored and full-width digits count, so "12 34 56" and the full-width six digits
    // pass. Five or seven digits do not.
    const struct {
        QString typed;
        bool enabled;
    } codes[] = {
        {QStringLiteral("12 34 56"), true},
        {QStringLiteral("12345"), false},
        {QStringLiteral("1234567"), false},
        {QStringLiteral("１２３４５６"), true},
    };
    for (const auto& c : codes) {
        page->controls()->codeField()->setText(c.typed);
        EXPECT_EQ(page->controls()->verifyButton()->isEnabled(), c.enabled) << qPrintable(c.typed);
        // The verify button keeps its sign-in label whatever is typed.
        EXPECT_EQ(page->controls()->verifyButton()->text(), QStringLiteral("登录"));
    }
}

TEST_F(OnboardingSignInPageTest, CancelIsOfferedOnlyWhileChoosing)
{
    // In this table, cancel shows only when a request is running without a code sent. While a code
    // is being verified, or while nothing is running, it stays hidden.
    const struct {
        const char* what;
        bool codeSent, activating, cancel;
        QString send, verify;
    } cases[] = {
        {"choosing", false, false, false, QStringLiteral("发送验证码"), QStringLiteral("登录")},
        {"a code is being requested", false, true, true, QStringLiteral("发送中…"), QStringLiteral("验证中…")},
        {"a code is being verified", true, true, false, QStringLiteral("发送中…"), QStringLiteral("验证中…")},
    };
    for (const auto& c : cases) {
        // Offering one provider makes the provider tiles exist, so their enabled state can be
        // checked.
        open({{QStringLiteral("providers"), QJsonObject{{QStringLiteral("google"), true}}}});
        state().setAccountEmail(QStringLiteral("ana@example.com"));
        state().setCodeSent(c.codeSent);
        state().setActivating(c.activating);
        EXPECT_EQ(page->controls()->cancelButton()->isVisible(), c.cancel) << c.what;
        // While activating, the provider tile and resend are both disabled.
        EXPECT_EQ(page->controls()->google()->isEnabled(), !c.activating) << c.what;
        EXPECT_EQ(page->controls()->resendButton()->isEnabled(), !c.activating) << c.what;
        // Both send and verify switch to their busy labels whenever activating is set, whether or
        // not a code was sent.
        EXPECT_EQ(page->controls()->sendButton()->text(), c.send) << c.what;
        EXPECT_EQ(page->controls()->verifyButton()->text(), c.verify) << c.what;
    }
}

TEST_F(OnboardingSignInPageTest, ChangingTheAddressKeepsItAndClearsTheCode)
{
    // The stub answers the code request with 200 and an empty object, so sending succeeds.
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    open({{QStringLiteral("providers"), QJsonObject{{QStringLiteral("google"), true}}}});
    // With a provider offered the form starts closed, so the tile opens it.
    page->controls()->emailTile()->click();

    // Return sends what the button would not, and the session's answer is
    // shown on the error line as it is.
    page->controls()->emailField()->setText(QStringLiteral("ana.example.com"));
    // Without an "@" the button is disabled, but Return still submits. The session's refusal text
    // then appears unchanged on the error line.
    ASSERT_FALSE(page->controls()->sendButton()->isEnabled());
    QTest::keyClick(page->controls()->emailField(), Qt::Key_Return);
    EXPECT_TRUE(page->errorLabel()->isVisible());
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("邮箱格式不对"));
    EXPECT_EQ(page->errorLabel()->colour().name(), VTColor::error().name());

    // The leading blank and capitals are kept in the field. The code-sent message below shows the
    // address trimmed and lower-cased.
    page->controls()->emailField()->setText(QStringLiteral(" Ana@Example.com"));
    page->controls()->sendButton()->click();
    // The request runs asynchronously, so the test waits until activating clears before reading
    // the state.
    ASSERT_TRUE(waitUntil([&] { return !state().activating(); }));
    ASSERT_EQ(page->shownState(), AccountState::codeSent);
    EXPECT_FALSE(page->errorLabel()->isVisible()) << "a new request clears the error line";
    EXPECT_EQ(page->codeSentText()->text(), QStringLiteral("验证码已发到 ana@example.com，10 分钟内有效。"));

    // A partly typed code is entered first so its clearing can be seen.
    page->controls()->codeField()->setText(QStringLiteral("123"));
    page->controls()->changeEmailButton()->click();
    EXPECT_FALSE(state().codeSent());
    EXPECT_EQ(page->shownState(), AccountState::signedOut);
    EXPECT_TRUE(page->controls()->emailForm()->isVisible()) << "the form stays open";
    // Changing the address keeps the field exactly as typed, blank and capitals included, while
    // both the stored code and the code field are emptied.
    EXPECT_EQ(page->controls()->emailField()->text(), QStringLiteral(" Ana@Example.com"));
    EXPECT_TRUE(page->code().isEmpty());
    EXPECT_TRUE(page->controls()->codeField()->text().isEmpty());
}

} // namespace
