// The account card at the foot of the sidebar follows the session's token and
// e-mail, opens the sign-in forms and signs out.
#include "MainWindowTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/sidebar/SidebarAccountCard.h"
#include "mainwindow/sidebar/SidebarNavigation.h"
#include "mainwindow/sidebar/SidebarRow.h"

#include <gtest/gtest.h>

namespace {

using mainwindow_test::OpenWindow;

// Builds a session script with the signed-in flag, the session phase and the stored e-mail;
// OpenWindow then adds the zh-Hans UI language.
QJsonObject signedIn(const QString& email, const QString& phase = QStringLiteral("idle"))
{
    return QJsonObject{{QStringLiteral("signedIn"), true},
                       {QStringLiteral("state"), phase},
                       {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("accountEmail"), email}}}};
}

// The card counts as signed in exactly when the token is not empty, and shows the e-mail only
// then; an e-mail still stored after sign-out is hidden.
TEST(SidebarAccountCardTest, TheSummaryShowsAnE_mailOnlyWhileSignedIn)
{
    struct Case {
        QString token;
        QString email;
        SidebarAccountSummary summary;
    };
    const Case cases[] = {
        {QStringLiteral("t"), QStringLiteral("a@b.c"), {true, QStringLiteral("a@b.c")}},
        {QStringLiteral("t"), QString(), {true, QString()}},
        {QString(), QStringLiteral("kept@after.signout"), {false, QString()}},
        {QString(), QString(), {false, QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarAccountSummary::of(c.token, c.email), c.summary) << qPrintable(c.email);
}

// A token with no stored e-mail still gives the signed-in form: the sign-out button and an empty
// e-mail line, with the sign-in button hidden.
TEST(SidebarAccountCardTest, ATokenWithoutAnE_mailShowsTheSignedInFormWithAnEmptyLine)
{
    OpenWindow open(signedIn(QString()));
    SidebarAccountCard& card = *open.view().accountCard();
    EXPECT_TRUE(card.signOutButton()->isVisible());
    EXPECT_TRUE(card.emailLabel()->isVisible());
    EXPECT_EQ(card.emailLabel()->text(), QString());
    EXPECT_FALSE(card.loginButton()->isVisible());
    EXPECT_EQ(card.signOutButton()->text(), QStringLiteral("退出登录"));
}

// A long address is shortened in the middle with an ellipsis character, keeping its start and its
// .com end on a single line of text height. The full address is the tooltip, and plain text keeps
// markup in it from being interpreted.
TEST(SidebarAccountCardTest, ALongE_mailStaysOnOneLineShortenedInTheMiddle)
{
    const QString email = QStringLiteral("a.very.long.name.for.a.person@an-even-longer-company-domain.example.com");
    OpenWindow open(signedIn(email));
    ElidedLabel& label = *open.view().accountCard()->emailLabel();
    const QString shown = label.text();
    EXPECT_NE(shown, email);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << qPrintable(shown);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a.very"))) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".com"))) << qPrintable(shown);
    EXPECT_EQ(label.height(), label.fontMetrics().height());
    EXPECT_EQ(label.toolTip(), email);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

// Signing in from any page, here the glossary, switches the session to settings and highlights
// that row.
TEST(SidebarAccountCardTest, SignInOpensTheSettingsPageFromAnyPage)
{
    OpenWindow open;
    open.state().setMainSection(MainSection::glossary);
    SidebarAccountCard& card = *open.view().accountCard();
    ASSERT_TRUE(card.loginButton()->isVisible());
    EXPECT_EQ(card.signedOutTitle()->text(), QStringLiteral("未登录"));
    QTest::mouseClick(card.loginButton(), Qt::LeftButton);
    EXPECT_EQ(open.state().mainSection(), MainSection::settings);
    EXPECT_TRUE(open.view().navigation()->row(MainSection::settings)->isSelected());
}

// Clearing the token flips the card at once, with no other event needed. Captions keep running
// with translation paused, under a banner whose action is sign-in, and the stored e-mail is kept.
TEST(SidebarAccountCardTest, SigningOutWhileCaptionsRunTurnsTheCardAtOnce)
{
    OpenWindow open(signedIn(QStringLiteral("me@example.com"), QStringLiteral("running")));
    SidebarAccountCard& card = *open.view().accountCard();
    ASSERT_TRUE(card.signOutButton()->isVisible());
    QTest::mouseClick(card.signOutButton(), Qt::LeftButton);
    EXPECT_TRUE(open.state().sessionToken().isEmpty());
    EXPECT_TRUE(card.loginButton()->isVisible());
    EXPECT_FALSE(card.signOutButton()->isVisible());
    // Captions keep running with the source text only, and say why.
    EXPECT_TRUE(open.state().running());
    EXPECT_TRUE(open.state().translationPaused());
    ASSERT_TRUE(open.state().errorBanner().has_value());
    EXPECT_EQ(open.state().errorBanner()->action, CaptionBanner::Action::login);
    EXPECT_EQ(open.state().status(), QStringLiteral("已退出登录"));
    EXPECT_EQ(open.state().accountEmail(), QStringLiteral("me@example.com"));

    // Signing in elsewhere turns it back, with the address.
    open.state().setSessionToken(QStringLiteral("new-token"));
    EXPECT_TRUE(card.signOutButton()->isVisible());
    EXPECT_EQ(card.emailLabel()->fullText(), QStringLiteral("me@example.com"));
}

// An action passed to the window replaces the default sign-out: it runs once and the session token
// stays untouched.
TEST(SidebarAccountCardTest, TheSignOutActionGivenToTheWindowIsTheOneCalled)
{
    int calls = 0;
    OpenWindow open(signedIn(QStringLiteral("me@example.com")), MainWindowActions{[&calls] { ++calls; }});
    QTest::mouseClick(open.view().accountCard()->signOutButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(open.state().sessionToken().isEmpty());
}

} // namespace
