// Signing in and out from the settings page against the loopback stub service,
// with the session token in a real keyring (Secret Service on a private bus).
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/AccountSection.h"
#include "mainwindow/settings/SettingsPane.h"
#include "mainwindow/sidebar/SidebarAccountCard.h"
#include "support/KeyringSession.h"
#include "support/WaitUntil.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Service and account under which the test looks the token up with secret-tool: present after
// sign-in, gone after sign-out.
const QString kService = QStringLiteral("Vantorel");
const QString kAccount = QStringLiteral("session-token");

// KeyringSession supplies the keyring, the loopback stub and the session state; startSession has
// to succeed before a window is built.
class SettingsSignInSystemTest : public SessionTest, protected KeyringSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startSession()) << qPrintable(secrets.error());
        window = std::make_unique<MainWindow>(*state);
        // Opened on the settings page, so the account section is the page content that account()
        // finds.
        state->setMainSection(MainSection::settings);
    }

    AccountSection& account()
    {
        auto* pane = qobject_cast<SettingsPane*>(window->view()->page()->content());
        EXPECT_NE(pane, nullptr);
        return *pane->account();
    }
    // True once the state is no longer activating, which is when a send or verify round trip to
    // the stub has finished.
    bool settled() { return waitUntil([&] { return !state->activating(); }); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(SettingsSignInSystemTest, TheE_mailCodeSignsInAndSignOutKeepsTheAddress)
{
    // Both auth calls are scripted to succeed; verify returns the token and the address the
    // account is shown under.
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 200, "{}");
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/verify"), 200,
                 R"({"session":"tok-9d2f41","email":"ana@example.com"})");
    // With no stored token start is refused and the page stays on settings with the hint shown.
    ASSERT_FALSE(state->start()) << "no token: refused, and the hint waits on this page";
    EXPECT_EQ(state->mainSection(), MainSection::settings);
    EXPECT_FALSE(account().hintLabel()->isHidden());

    // No provider offered: the form is open without a tap.
    ASSERT_FALSE(account().emailForm()->isHidden());
    // Typed in mixed case; the shown address is the one the service returned, while the field
    // keeps what was typed.
    account().emailField()->setText(QStringLiteral("Ana@Example.com"));
    account().sendButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(account().shownState(), SignInFormRules::AccountState::codeSent)
        << qPrintable(state->activationError());
    // The code is typed with a space in it, and verify still succeeds against the stub.
    account().codeField()->setText(QStringLiteral("246 810"));
    account().verifyButton()->click();
    ASSERT_TRUE(settled());

    ASSERT_EQ(account().shownState(), SignInFormRules::AccountState::signedIn);
    EXPECT_EQ(account().signedInEmail()->fullText(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(window->view()->accountCard()->emailLabel()->fullText(), QStringLiteral("ana@example.com"));
    // The token from the verify response is now in the keyring under the service and account
    // above.
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("tok-9d2f41"));
    EXPECT_TRUE(account().hintLabel()->isHidden());

    // Signing out removes the token but keeps the account address, and the form returns with the
    // email field unchanged.
    account().signOutButton()->click();
    EXPECT_EQ(account().shownState(), SignInFormRules::AccountState::signedOut);
    EXPECT_EQ(state->accountEmail(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(account().emailField()->text(), QStringLiteral("Ana@Example.com")) << "the typed text stays";
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), std::nullopt);
}

TEST_F(SettingsSignInSystemTest, AServiceErrorShowsOnTheErrorLine)
{
    // The start call answers 429 with an error code, which the form turns into its rate-limit
    // message.
    stub.respond(QStringLiteral("POST"), QStringLiteral("/auth/email/start"), 429, R"({"error":"rate_limited"})");
    account().emailField()->setText(QStringLiteral("ana@example.com"));
    // Return in the email field sends the code just as the send button does.
    QTest::keyClick(account().emailField(), Qt::Key_Return);
    ASSERT_TRUE(settled());
    EXPECT_EQ(account().shownState(), SignInFormRules::AccountState::signedOut);
    EXPECT_FALSE(account().errorLabel()->isHidden());
    EXPECT_EQ(account().errorLabel()->text(), QStringLiteral("操作太频繁，稍等一下再试"));
    // Nothing is written to the keyring when the start call fails.
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), std::nullopt);
}

} // namespace
