// The ready page's start hint over the real global hotkey on a private Xvfb:
// while the page is shown, the bold hotkey follows a switch to the double tap
// and to another combination.
#include "BoldRuns.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingReadyPage.h"
#include "platform/SettingsStore.h"
#include "shell/GlobalHotkey.h"
#include "support/ScriptedSession.h"
#include "support/HotkeyServerTest.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class OnboardingReadyPageSystemTest : public HotkeyServerTest {};

TEST_F(OnboardingReadyPageSystemTest, TheBoldHotkeyFollowsEveryChangeWhileShown)
{
    storeHotkey("combo");
    GlobalHotkey::reinstall(); // what the shell does at start
    ASSERT_TRUE(GlobalHotkey::available());
    ScriptedSession session(QJsonObject{
        {QStringLiteral("signedIn"), true},
        {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}}});
    OnboardingReadyPage page(session.state(), [](bool) {});
    page.show();
    EXPECT_EQ(page.startHint()->textFormat(), Qt::MarkdownText);
    EXPECT_EQ(boldRuns(page.startHint()->text()), QStringList{QStringLiteral("Ctrl+Alt+K")});

    const struct {
        const char* mode;
        int keyCode;
        QString shown;
    } changes[] = {
        {"doubleCommand", 40, QStringLiteral("双击左 Super")},
        {"combo", 1, QStringLiteral("Ctrl+Alt+S")},
    };
    for (const auto& c : changes) {
        storeHotkey(c.mode, c.keyCode);
        GlobalHotkey::reinstall(); // what the settings page does after a change
        EXPECT_EQ(boldRuns(page.startHint()->text()), QStringList{c.shown}) << c.mode;
    }
}

} // namespace
