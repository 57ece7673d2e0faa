// The home page's hotkey line over the real global hotkey on a private Xvfb:
// "快捷键 " and the kind in force, following every reinstall while shown.
#include "foundation/ui/VTLabel.h"
#include "mainwindow/home/CaptionsHome.h"
#include "shell/GlobalHotkey.h"
#include "support/HotkeyServerTest.h"
#include "support/ScriptedSession.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// HotkeyServerTest supplies storeHotkey and the private X server that the real global hotkey is
// installed on.
class CaptionsHomeHotkeySystemTest : public HotkeyServerTest {};

TEST_F(CaptionsHomeHotkeySystemTest, TheLineNamesTheKindInForce)
{
    storeHotkey("combo");
    GlobalHotkey::reinstall();
    // A signed-in, idle session with the Chinese interface, so the line reads "快捷键 …".
    ScriptedSession session(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
                                        {QStringLiteral("signedIn"), true},
                                        {QStringLiteral("state"), QStringLiteral("idle")}});
    CaptionsHome page(session.state());
    page.show();
    EXPECT_EQ(page.hotkeyLine()->text(), QStringLiteral("快捷键 Ctrl+Alt+K"));

    const struct {
        const char* mode;
        int keyCode;
        QString line;
    } changes[] = {
        {"combo", 0, QStringLiteral("快捷键 Ctrl+Alt+A")},
        {"doubleCommand", 0, QStringLiteral("快捷键 双击左 Super")},
        {"combo", 40, QStringLiteral("快捷键 Ctrl+Alt+K")},
    };
    // Each row stores a mode and key code and reinstalls. The page, shown only once, must already
    // show the new line without being shown again.
    for (const auto& c : changes) {
        storeHotkey(c.mode, c.keyCode);
        GlobalHotkey::reinstall();
        EXPECT_EQ(page.hotkeyLine()->text(), c.line) << c.mode;
    }
}

} // namespace
