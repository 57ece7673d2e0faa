// The settings page's account rows: the three states, the sign-in tiles, the
// buttons' and Return's rules, and what each control asks of the session.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTSymbol.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/AccountSection.h"
#include "views/SignInTile.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using settings_test::SettingsFixture;
using AccountState = SignInFormRules::AccountState;

// Builds on SettingsFixture's pane, state(), stub and open(). account() dereferences
// pane->account(), so it may only be called after open() has built a pane.
class AccountSectionTest : public SettingsFixture {
protected:
    AccountSection& account() { return *pane->account(); }

    // Reaches the code step for `email` by storing it as the account address and then raising
    // codeSent, without any request to the stub.
    void openCodeSent(const QString& email)
    {
        open(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("accountEmail"), email}}}});
        state().setCodeSent(true);
    }

    // Parses the body of the newest request the stub recorded for `path`. When none was made it
    // gives an empty object, so a later value() lookup yields an undefined value and the
    // comparison fails instead of indexing an empty list.
    QJsonObject lastBody(const QString& path)
    {
        const auto requests = stub.requests(path);
        return requests.empty() ? QJsonObject() : QJsonDocument::fromJson(requests.back().body).object();
    }
};

// Only the signed-in part is shown. With no stored address the row falls back to the generic
// signed-in text. An address that looks like markup is shown character for character, because the
// label uses plain text.
TEST_F(AccountSectionTest, SignedInShowsTheAddressOrThatSomeoneIsSignedIn)
{
    struct Case {
        QString email;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("ana@example.com"), QStringLiteral("ana@example.com")},
        {QString(), QStringLiteral("已登录")},
        {QStringLiteral("<b>x</b>@example.com"), QStringLiteral("<b>x</b>@example.com")},
    };
    for (const Case& c : cases) {
        open(QJsonObject{{QStringLiteral("signedIn"), true},
                         {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("accountEmail"), c.email}}}});
        EXPECT_EQ(account().shownState(), AccountState::signedIn);
        EXPECT_TRUE(account().signedInPart()->isVisible());
        EXPECT_FALSE(account().signedOutPart()->isVisible());
        EXPECT_FALSE(account().codeSentPart()->isVisible());
        EXPECT_EQ(account().signedInEmail()->fullText(), c.shown);
        EXPECT_EQ(account().signedInEmail()->textFormat(), Qt::PlainText);
        // Colours are compared by name(), the #rrggbb string, so only the RGB value must match.
        EXPECT_EQ(account().signedInEmail()->colour().name(), VTColor::textTertiary().name());
    }
}

// SignInProviders holds {google, apple}. The e-mail tile appears only beside at least one provider
// tile. With nothing offered there are no tiles and the form is open at once. The cancel button
// stays hidden while no request runs.
TEST_F(AccountSectionTest, TheTilesFollowWhatTheServiceOffers)
{
    struct Case {
        const char* what;
        SignInProviders providers;
        bool google, apple, emailTile, formOpen;
    };
    // For example, {false, true} shows the Apple and e-mail tiles and keeps the form closed until
    // the e-mail tile is clicked.
    const Case cases[] = {
        {"nothing offered: no tile, the form is open", {false, false}, false, false, false, true},
        {"Apple only: Apple and e-mail tiles, form closed", {false, true}, false, true, true, false},
        {"Google only", {true, false}, true, false, true, false},
        {"both", {true, true}, true, true, true, false},
    };
    for (const Case& c : cases) {
        open();
        state().setServerProviders(c.providers);
        EXPECT_EQ(account().shownState(), AccountState::signedOut) << c.what;
        EXPECT_EQ(account().googleTile()->isVisible(), c.google) << c.what;
        EXPECT_EQ(account().appleTile()->isVisible(), c.apple) << c.what;
        EXPECT_EQ(account().emailTile()->isVisible(), c.emailTile) << c.what;
        EXPECT_EQ(account().emailForm()->isVisible(), c.formOpen) << c.what;
        EXPECT_FALSE(account().cancelButton()->isVisible()) << c.what;
        // The e-mail tile toggles the form. The first click opens it and records showEmailSignIn
        // in the pane's view state, and the second click closes it again.
        if (c.emailTile) {
            account().emailTile()->click();
            EXPECT_TRUE(account().emailForm()->isVisible()) << c.what;
            EXPECT_TRUE(pane->viewState().showEmailSignIn) << c.what;
            account().emailTile()->click();
            EXPECT_FALSE(account().emailForm()->isVisible()) << c.what;
        }
    }
    // The Apple tile's symbol is a neutral one: no maker's logo is shipped.
    EXPECT_TRUE(VTSymbol::isKnown(account().appleTile()->symbol()));
}

// The send button needs an "@" in the field and no running request. While a request runs it is
// disabled and shows the sending label instead.
TEST_F(AccountSectionTest, TheE_mailFieldIsNamedAndItsButtonNeedsAnAtSign)
{
    open();
    QLineEdit* field = account().emailField();
    EXPECT_EQ(field->objectName(), QStringLiteral("vt-settings-email"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("邮箱"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("邮箱"));
    // This is an ASSERT because of() can return null, and the next line dereferences its result.
    ASSERT_NE(VTFocusRing::of(field), nullptr);
    EXPECT_EQ(VTFocusRing::of(field)->radius(), 6);
    EXPECT_EQ(account().sendButton()->text(), QStringLiteral("发送验证码"));
    EXPECT_FALSE(account().sendButton()->isEnabled());
    field->setText(QStringLiteral("ana"));
    EXPECT_FALSE(account().sendButton()->isEnabled());
    field->setText(QStringLiteral("ana@example.com"));
    EXPECT_TRUE(account().sendButton()->isEnabled());
    state().setActivating(true);
    EXPECT_FALSE(account().sendButton()->isEnabled());
    EXPECT_EQ(account().sendButton()->text(), QStringLiteral("发送中…"));
}

// The verify button is enabled only when the text holds exactly six decimal digits. Spaces are
// ignored and full-width digits count, but Ⅻ and ½ do not. So "Ⅻ½1234" has four digits and stays
// off, while "Ⅻ½123456" has six and is on.
TEST_F(AccountSectionTest, TheCodeButtonCountsWhatTheRequestWouldSend)
{
    struct Case {
        QString typed;
        bool enabled;
    };
    const Case cases[] = {
        {QStringLiteral("12 34 56"), true},   {QStringLiteral("12345"), false},
        {QStringLiteral("1234567"), false},   {QStringLiteral("１２３４５６"), true},
        {QStringLiteral("Ⅻ½1234"), false},    {QStringLiteral("Ⅻ½123456"), true},
    };
    openCodeSent(QStringLiteral("ana@example.com"));
    EXPECT_EQ(account().shownState(), AccountState::codeSent);
    EXPECT_EQ(account().codeSentEmail()->fullText(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(account().codeField()->placeholderText(), QStringLiteral("6 位验证码"));
    for (const Case& c : cases) {
        account().codeField()->setText(c.typed);
        EXPECT_EQ(account().verifyButton()->isEnabled(), c.enabled) << qPrintable(c.typed);
        EXPECT_EQ(account().verifyButton()->text(), QStringLiteral("登录"));
    }
    // The text goes to the session as typed; the session sends its digits.
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"), 401, R"({"error":"bad code"})");
    account().codeField()->setText(QStringLiteral("12 34 56"));
    account().verifyButton()->click();
    // From the click until the reply arrives, the button shows the verifying label and cannot be
    // pressed again.
    EXPECT_EQ(account().verifyButton()->text(), QStringLiteral("验证中…"));
    EXPECT_FALSE(account().verifyButton()->isEnabled());
    // waitUntil keeps the event loop running until the session clears activating, that is, until
    // the stubbed reply has been handled. The test stops here if it returns false.
    ASSERT_TRUE(waitUntil([&] { return !state().activating(); }));
    // "12 34 56" went to the session as typed, and the request carries only its digits, "123456".
    EXPECT_EQ(lastBody(QStringLiteral("/auth/email/verify")).value(QStringLiteral("code")).toString(),
              QStringLiteral("123456"));
    // The service's error lands on the error line, as plain text.
    EXPECT_TRUE(account().errorLabel()->isVisible());
    // The label shows the session's activationError unchanged, so the stubbed service's message
    // reaches the user.
    EXPECT_EQ(account().errorLabel()->text(), state().activationError());
    EXPECT_EQ(account().errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(account().errorLabel()->colour().name(), VTColor::error().name());
}

// When idle, Return submits even what the disabled button would refuse. While a request runs,
// Return in either field is ignored.
TEST_F(AccountSectionTest, ReturnSubmitsWithoutTheButtonsCheckButNeverDuringARequest)
{
    // Idle: Return sends even what the button would not.
    openCodeSent(QStringLiteral("ana@example.com"));
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"), 401, R"({"error":"bad code"})");
    // "123" has three digits, so the button is off, yet Return sends "123" exactly as typed.
    account().codeField()->setText(QStringLiteral("123"));
    ASSERT_FALSE(account().verifyButton()->isEnabled());
    QTest::keyClick(account().codeField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !state().activating(); }));
    ASSERT_EQ(stub.requests(QStringLiteral("/auth/email/verify")).size(), 1u);
    EXPECT_EQ(lastBody(QStringLiteral("/auth/email/verify")).value(QStringLiteral("code")).toString(),
              QStringLiteral("123"));

    // While a request runs, Return in either field sends nothing: a new request
    // would clear the error line at once and abandon the running one.
    state().setActivating(true);
    // activating is forced on without a real request, and a marker error is set. A new request
    // would clear the error line, so the marker surviving shows that Return started nothing.
    state().setActivationError(QStringLiteral("still running"));
    QTest::keyClick(account().codeField(), Qt::Key_Return);
    EXPECT_EQ(state().activationError(), QStringLiteral("still running"));
    // Dropping codeSent brings back the address step, so Return in the e-mail field can be tried
    // while activating is still on.
    state().setCodeSent(false);
    account().emailField()->setText(QStringLiteral("bo@example.com"));
    QTest::keyClick(account().emailField(), Qt::Key_Return);
    EXPECT_EQ(state().activationError(), QStringLiteral("still running"));
    EXPECT_TRUE(state().activating());
    // activating is cleared by hand. The stub still holds only the one earlier verify request and
    // no start request, so neither Return sent anything.
    state().setActivating(false);
    EXPECT_EQ(stub.requests(QStringLiteral("/auth/email/verify")).size(), 1u);
    EXPECT_TRUE(stub.requests(QStringLiteral("/auth/email/start")).empty());

    // An address without "@": the button stays off, Return still asks, and the
    // session answers on the error line.
    account().emailField()->setText(QStringLiteral("bo.example.com"));
    ASSERT_FALSE(account().sendButton()->isEnabled());
    // Without an "@", Return still reaches the session, which answers with its format error and
    // sends no start request.
    QTest::keyClick(account().emailField(), Qt::Key_Return);
    EXPECT_EQ(account().errorLabel()->text(), QStringLiteral("邮箱格式不对"));
    EXPECT_TRUE(stub.requests(QStringLiteral("/auth/email/start")).empty());
}

TEST_F(AccountSectionTest, ResendGoesToTheAddressTheCodeWentTo)
{
    // A 200 reply to the start request moves the section to the code step.
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    open();
    account().emailField()->setText(QStringLiteral("  Ana@Example.com "));
    account().sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !state().activating(); }));
    ASSERT_EQ(account().shownState(), AccountState::codeSent);
    EXPECT_EQ(account().codeSentEmail()->fullText(), QStringLiteral("ana@example.com"));

    account().codeField()->setText(QStringLiteral("12"));
    // Editing the e-mail field after the code was sent must not change where a resend goes.
    account().emailField()->setText(QStringLiteral("other@example.com")); // edited since
    EXPECT_TRUE(account().resendButton()->isEnabled());
    account().resendButton()->click();
    // During the resend only the resend button is disabled; changing the address stays possible.
    EXPECT_FALSE(account().resendButton()->isEnabled()) << "disabled while the request runs";
    EXPECT_TRUE(account().changeEmailButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !state().activating(); }));
    // Two start requests were made, the first send and the resend. The last body carries the
    // address the code went to, not the newly typed one.
    ASSERT_EQ(stub.requests(QStringLiteral("/auth/email/start")).size(), 2u);
    EXPECT_EQ(lastBody(QStringLiteral("/auth/email/start")).value(QStringLiteral("email")).toString(),
              QStringLiteral("ana@example.com"));

    // "换个邮箱": back to the address step with the typed address, the code emptied.
    account().changeEmailButton()->click();
    // Changing the address clears codeSent and returns to the signed-out step. The e-mail field
    // keeps the new text, while the code field and the pane's saved code are emptied.
    EXPECT_FALSE(state().codeSent());
    EXPECT_EQ(account().shownState(), AccountState::signedOut);
    EXPECT_EQ(account().emailField()->text(), QStringLiteral("other@example.com"));
    EXPECT_TRUE(account().codeField()->text().isEmpty());
    EXPECT_TRUE(pane->viewState().code.isEmpty());
}

// A login hint shows in the warning colour as plain text. While signing in, all three tiles are
// disabled and cancel appears. Cancel clears activating directly, hides itself and re-enables the
// tiles.
TEST_F(AccountSectionTest, WhileSigningInTheTilesRestAndCancelShows)
{
    open();
    state().setServerProviders({true, true});
    state().setLoginHint(QStringLiteral("登录后才能开始翻译字幕。"));
    EXPECT_TRUE(account().hintLabel()->isVisible());
    EXPECT_EQ(account().hintLabel()->colour().name(), VTColor::warning().name());
    EXPECT_EQ(account().hintLabel()->textFormat(), Qt::PlainText);

    state().setActivating(true);
    for (SignInTile* tile : {account().googleTile(), account().appleTile(), account().emailTile()})
        EXPECT_FALSE(tile->isEnabled()) << qPrintable(tile->text());
    ASSERT_TRUE(account().cancelButton()->isVisible());
    EXPECT_TRUE(account().cancelButton()->isEnabled());
    account().cancelButton()->click();
    EXPECT_FALSE(state().activating());
    EXPECT_FALSE(account().cancelButton()->isVisible());
    EXPECT_TRUE(account().googleTile()->isEnabled());
}

// Signing out clears the session token but keeps accountEmail in the state. Because a Google tile
// is offered ({true, false}), the e-mail form stays hidden behind the tiles.
TEST_F(AccountSectionTest, SignOutKeepsTheTypedAddressAndTheOpenForm)
{
    open(QJsonObject{{QStringLiteral("signedIn"), true},
                     {QStringLiteral("preferences"),
                      QJsonObject{{QStringLiteral("accountEmail"), QStringLiteral("ana@example.com")}}}});
    state().setServerProviders({true, false});
    account().signOutButton()->click();
    EXPECT_TRUE(state().sessionToken().isEmpty());
    EXPECT_EQ(account().shownState(), AccountState::signedOut);
    EXPECT_EQ(state().accountEmail(), QStringLiteral("ana@example.com"));
    EXPECT_FALSE(account().emailForm()->isVisible());
}

// Uses a whole MainWindow rather than the fixture, because only the window switches sections.
// After leaving for the glossary and returning, both fields are empty and the form is hidden
// again.
TEST(AccountSectionVisitTest, EnteringThePageAgainEmptiesTheFieldsAndClosesTheForm)
{
    ScriptedSession session(settings_test::zhHans());
    MainWindow window(session.state());
    session.state().setServerProviders({true, false});
    // The pane is looked up again on each call because the page's content widget can change
    // between visits. The lambda gives null when the content is not a SettingsPane.
    const auto account = [&] {
        auto* pane = qobject_cast<SettingsPane*>(window.view()->page()->content());
        return pane ? pane->account() : nullptr;
    };
    session.state().setMainSection(MainSection::settings);
    ASSERT_NE(account(), nullptr);
    account()->emailTile()->click();
    account()->emailField()->setText(QStringLiteral("ana@example.com"));
    // codeSent is raised only to reach the code field and then dropped, so both fields hold text
    // before the section is left.
    session.state().setCodeSent(true);
    account()->codeField()->setText(QStringLiteral("123"));
    session.state().setCodeSent(false);

    session.state().setMainSection(MainSection::glossary);
    session.state().setMainSection(MainSection::settings);
    ASSERT_NE(account(), nullptr);
    EXPECT_TRUE(account()->emailField()->text().isEmpty());
    EXPECT_TRUE(account()->codeField()->text().isEmpty());
    EXPECT_TRUE(account()->emailForm()->isHidden());
}

} // namespace
