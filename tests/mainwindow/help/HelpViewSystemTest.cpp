// The help page's hotkey step over the real global hotkey on a private Xvfb:
// while the page is shown it follows a switch from a combination to the double
// tap and back to another combination.
#include "foundation/ui/VTLabel.h"
#include "mainwindow/help/HelpView.h"
#include "platform/SettingsStore.h"
#include "shell/GlobalHotkey.h"
#include "support/HotkeyServerTest.h"

#include <gtest/gtest.h>

namespace {

class HelpViewSystemTest : public HotkeyServerTest {
protected:
    static QString step(const QString& hotkey)
    {
        return QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或按 %1。").arg(hotkey);
    }
    const QString doubleTapStep = QStringLiteral("2. 会议开始后，点托盘里的 Vantorel 图标 → 开始字幕，或双击左 Super 键。");
};

TEST_F(HelpViewSystemTest, HotkeyStepFollowsEveryModeChangeWhileShown)
{
    storeHotkey("combo");
    GlobalHotkey::reinstall(); // what the shell does at start
    HelpView page;
    page.show();
    EXPECT_EQ(page.hotkeyStep()->text(), step(QStringLiteral("Ctrl+Alt+K")));

    struct Change {
        const char* mode;
        int keyCode;
        QString shown;
    };
    const Change changes[] = {
        {"doubleCommand", 40, {}},
        {"combo", 1, QStringLiteral("Ctrl+Alt+S")},
        {"doubleCommand", 1, {}},
    };
    for (const Change& c : changes) {
        storeHotkey(c.mode, c.keyCode);
        GlobalHotkey::reinstall(); // what the settings page does after a change
        const GlobalHotkey::Mode expected =
            QLatin1String(c.mode) == QLatin1String("combo") ? GlobalHotkey::Mode::combo : GlobalHotkey::Mode::doubleCommand;
        ASSERT_EQ(GlobalHotkey::effectiveMode(), expected) << c.mode;
        EXPECT_EQ(page.hotkeyStep()->text(), c.shown.isEmpty() ? doubleTapStep : step(c.shown)) << c.mode;
    }
}

} // namespace
