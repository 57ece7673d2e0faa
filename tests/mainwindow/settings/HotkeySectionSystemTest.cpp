// The hotkey rows of the settings page over the real global hotkey on a
// private Xvfb: a combination recorded with key events is grabbed at once and
// toggles captions when typed by another client; a combination another client
// already holds makes the status line say so.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/settings/HotkeyRecorder.h"
#include "mainwindow/settings/HotkeySection.h"
#include "shell/GlobalHotkey.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

const QString kInForce = QStringLiteral("当前生效：Ctrl+Alt+J");
const QString kFailed = QStringLiteral("组合键注册失败（可能被其他 app 占用），换一个");

class HotkeySectionSystemTest : public settings_test::SettingsFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start("640x480x24")) << server.errorText();
        GlobalHotkey::setToggleAction([this] { ++toggles; });
        open(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("hotkeyMode"), QStringLiteral("combo")}}}});
        GlobalHotkey::setSettings(&session->settings());
        GlobalHotkey::reinstall(); // what the shell does at start
        ASSERT_TRUE(active);
        ASSERT_NE(pane->hotkey()->recorder(), nullptr);
    }
    void TearDown() override
    {
        pane = nullptr;
        host.reset();
        GlobalHotkey::resetForTesting();
        GlobalHotkey::setSettings(nullptr);
        GlobalHotkey::setToggleAction({});
        SettingsFixture::TearDown();
    }

    // Records Ctrl+Alt+J through the recorder, as a person at the keyboard.
    void recordCtrlAltJ()
    {
        HotkeyRecorder* recorder = pane->hotkey()->recorder();
        recorder->recordButton()->click();
        ASSERT_TRUE(recorder->isRecording());
        QTest::keyPress(host.get(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(host.get(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(host.get(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(session->settings().number(QStringLiteral("hotkeyKeyCode")), 38.0);
        EXPECT_EQ(session->settings().number(QStringLiteral("hotkeyModifiers")), 6144.0);
    }

    // Types keys with xdotool, a client of its own, and counts the toggles.
    int type(const std::string& keys)
    {
        const int before = toggles;
        EXPECT_TRUE(server.run({"xdotool", "key", keys}));
        GlobalHotkey::syncForTesting();
        return toggles - before;
    }

    XServer server;
    int toggles = 0;
};

TEST_F(HotkeySectionSystemTest, ARecordedCombinationTogglesCaptionsOnce)
{
    EXPECT_EQ(type("ctrl+alt+k"), 1) << "the combination before recording";
    recordCtrlAltJ();
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), 0);
    EXPECT_EQ(pane->hotkey()->statusLabel()->text(), kInForce);
    EXPECT_EQ(pane->hotkey()->recorder()->recordButton()->text(), QStringLiteral("Ctrl+Alt+J"));

    EXPECT_EQ(type("ctrl+alt+j"), 1);
    EXPECT_EQ(type("ctrl+alt+k"), 0) << "the old combination was let go";
    EXPECT_EQ(type("ctrl+j"), 0);
    EXPECT_EQ(type("alt+j"), 0);
    EXPECT_EQ(toggles, 2);
}

TEST_F(HotkeySectionSystemTest, ACombinationHeldByAnotherClientShowsTheFailure)
{
    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_j), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    recordCtrlAltJ();
    EXPECT_EQ(GlobalHotkey::lastRegisterError(), 10);
    EXPECT_EQ(pane->hotkey()->statusLabel()->text(), kFailed);
    EXPECT_EQ(pane->hotkey()->statusLabel()->colour().name(), VTColor::warning().name());
    EXPECT_EQ(type("ctrl+alt+j"), 0) << "the other client has it";

    // Once it lets go, recording the same combination again takes it.
    XCloseDisplay(other);
    recordCtrlAltJ();
    EXPECT_EQ(pane->hotkey()->statusLabel()->text(), kInForce);
    EXPECT_EQ(type("ctrl+alt+j"), 1);
}

} // namespace
