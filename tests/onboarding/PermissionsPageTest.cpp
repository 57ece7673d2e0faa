// The first-run permissions page against a probe and a desktop the test
// answers for: the first ask, re-checks on activation, probe results, the
// key-monitoring row and the hint panel's life.
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/DropHintPanel.h"
#include "onboarding/DropHintView.h"
#include "onboarding/CommandDragCard.h"
#include "onboarding/PermissionDropHelper.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionsPage.h"
#include "onboarding/ProbeGate.h"
#include "support/FakeClock.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Evidence = SystemAudioTap::PermissionEvidence;

// Members are built in declaration order: hints takes the clock, so the clock comes first, and the
// page is made last from services whose lambdas point back into system and hints.
struct PageScene {
    FakeClock clock;
    PermissionDropHelper hints{clock};
    FakeSystem system;
    std::unique_ptr<PermissionsPage> page;

    PageScene() { page = std::make_unique<PermissionsPage>(system.services(&hints)); }
    ~PageScene()
    {
        // A probe left waiting ends on a page that is gone.
        page.reset();
        // The page is destroyed first, so the resumed probe finds no page to update; unconfirmed
        // is just some answer that lets the coroutine run to its end.
        if (system.gate.pending())
            system.gate.reply(Evidence::unconfirmed);
    }
    PermissionRow* audioRow() const { return page->row(PermissionsPage::audioRowId); }
    PermissionRow* inputRow() const { return page->row(PermissionsPage::inputRowId); }
    PermissionRow* speechRow() const { return page->row(PermissionsPage::speechRowId); }
    // Emits the application-state signal by hand, as a return to the app would; the tests below
    // show each emission can start a re-check.
    void activate() { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); }
    // isHidden reads the widget's own flag, so the answer does not depend on whether the page
    // window itself is on screen.
    bool warningShown() const { return !page->warningLabel()->isHidden(); }
};

// Speech reads granted even before show(); the first show() starts exactly one probe and marks the
// audio row busy until the gate replies.
TEST(PermissionsPageTest, FirstDisplayChecksSystemAudioAtOnceAndSpeechNeedsNoAsking)
{
    PageScene scene;
    EXPECT_EQ(scene.page->speech(), PermissionStatus::granted) << "before anything is shown";
    scene.page->show();

    EXPECT_EQ(scene.system.gate.calls, 1);
    EXPECT_EQ(scene.page->audio(), PermissionStatus::prompted);
    EXPECT_TRUE(scene.audioRow()->showsSpinner());
    EXPECT_TRUE(scene.audioRow()->actionButton()->isHidden());
    EXPECT_EQ(scene.audioRow()->statusText(), QStringLiteral("正在检查系统声音…"));
    EXPECT_EQ(scene.page->busyItem(), PermissionsPage::audioItem);

    EXPECT_EQ(scene.page->speech(), PermissionStatus::granted);
    EXPECT_TRUE(scene.speechRow()->showsGranted());
    EXPECT_EQ(scene.speechRow()->statusText(), QStringLiteral("本机识别，无需授权"));
    EXPECT_EQ(scene.speechRow()->accessibleName(), QStringLiteral("语音识别：本机识别，无需授权"));
    // The row is checked through Qt's accessibility layer: it must report the Grouping role.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(scene.speechRow());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    // The warning is already up while system audio is only prompted.
    EXPECT_TRUE(scene.warningShown());

    scene.system.gate.reply(Evidence::verified);
    EXPECT_EQ(scene.page->busyItem(), QString());
    EXPECT_EQ(scene.system.gate.calls, 1) << "speech is granted, so nothing more is asked";
}

TEST(PermissionsPageTest, EachProbeResultHasItsStatusLineControlAndWarning)
{
    // Each case feeds evidence and reason to the gate, then checks the resulting status, the row's
    // line, whether the action button shows and whether the page warning shows.
    struct Case {
        Evidence evidence;
        QString reason;
        PermissionStatus status;
        QString line;
        bool explains; // "查看说明" shown
        bool warning;
    };
    // In the failed case the line is a fixed prefix followed by the reason word for word.
    const Case cases[] = {
        {Evidence::verified, {}, PermissionStatus::granted, QStringLiteral("已允许"), false, false},
        {Evidence::unconfirmed, {}, PermissionStatus::unconfirmed,
         QStringLiteral("还没听到系统声音：播放一段声音后回到这里会再检查。"), true, true},
        {Evidence::failed, QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：Connection refused"),
         PermissionStatus::needsSettings,
         QStringLiteral("无法录制系统声音：无法连接声音服务器（PulseAudio 或 PipeWire）：Connection refused"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // A fresh scene per case, so no probe or row state carries from one case to the next.
        PageScene scene;
        scene.page->show();
        scene.system.gate.reply(c.evidence, c.reason);
        EXPECT_EQ(scene.page->audio(), c.status);
        EXPECT_EQ(scene.audioRow()->statusText(), c.line);
        // The accessible name is the row title followed by the same line.
        EXPECT_EQ(scene.audioRow()->accessibleName(), QStringLiteral("系统音频录制：") + c.line);
        EXPECT_EQ(scene.audioRow()->showsGranted(), c.status == PermissionStatus::granted);
        EXPECT_EQ(!scene.audioRow()->actionButton()->isHidden(), c.explains);
        if (c.explains) {
            EXPECT_EQ(scene.audioRow()->actionButton()->text(), QStringLiteral("查看说明"));
            EXPECT_TRUE(scene.audioRow()->actionButton()->isEnabled());
        }
        EXPECT_EQ(scene.warningShown(), c.warning) << "the warning follows system audio";
    }
}

// While audio is unconfirmed each activation starts a probe, but never a second one while one is
// pending; once verified, activations stop probing until the page is shown anew.
TEST(PermissionsPageTest, ActivationsProbeAgainUntilSoundWasHeard)
{
    PageScene scene;
    scene.page->show();
    scene.system.gate.reply(Evidence::unconfirmed);

    scene.activate();
    EXPECT_EQ(scene.system.gate.calls, 2);
    // Unlike the first display, a re-check does not switch the row back to prompted.
    EXPECT_EQ(scene.page->audio(), PermissionStatus::unconfirmed) << "a re-check keeps the row as it was";
    scene.activate();
    EXPECT_EQ(scene.system.gate.calls, 2) << "one probe at a time";

    scene.system.gate.reply(Evidence::verified);
    EXPECT_EQ(scene.page->audio(), PermissionStatus::granted);
    for (int i = 0; i < 3; ++i)
        scene.activate();
    EXPECT_EQ(scene.system.gate.calls, 2) << "heard once, a quiet machine does not take it back";
    EXPECT_EQ(scene.page->audio(), PermissionStatus::granted);

    // Coming back to the page is a new display: it asks once more.
    scene.page->hide();
    scene.page->show();
    EXPECT_EQ(scene.system.gate.calls, 3);
    // A new display resets the row to prompted even though sound was heard before.
    EXPECT_EQ(scene.page->audio(), PermissionStatus::prompted);
}

// A request made while the display probe is pending starts nothing; when that probe ends
// unconfirmed its callback does not run, and the later count of one shows it never fires
// afterwards either.
TEST(PermissionsPageTest, ARequestDuringAProbeNeitherProbesNorCompletes)
{
    PageScene scene;
    scene.page->show();
    int done = 0;
    scene.page->requestAudio([&] { ++done; });
    EXPECT_EQ(scene.system.gate.calls, 1);
    scene.system.gate.reply(Evidence::unconfirmed);
    EXPECT_EQ(done, 0);
    // The probe has ended, so the next request is free to start its own.
    EXPECT_FALSE(scene.page->isProbing());

    scene.page->requestAudio([&] { ++done; });
    EXPECT_EQ(scene.system.gate.calls, 2);
    scene.system.gate.reply(Evidence::verified);
    EXPECT_EQ(done, 1);
}

// Before show() the button reads as the plain allow action, enabled and with a stable object name.
TEST(PermissionsPageTest, AllowIsDisabledWhileItsRowIsBusy)
{
    PageScene scene; // not shown: nothing asked yet
    VTButton* allow = scene.audioRow()->actionButton();
    EXPECT_EQ(allow->text(), QStringLiteral("允许"));
    EXPECT_TRUE(allow->isEnabled());
    EXPECT_EQ(allow->objectName(), QStringLiteral("vt-permission-action-system-audio"));

    scene.page->refresh(true); // a re-check leaves the row unknown, but busy
    EXPECT_EQ(scene.page->audio(), PermissionStatus::unknown);
    // Busy disables the button but keeps it visible, even though the status stayed unknown.
    EXPECT_FALSE(allow->isEnabled());
    EXPECT_FALSE(allow->isHidden());
    scene.system.gate.reply(Evidence::unconfirmed);
    EXPECT_TRUE(allow->isEnabled());
    // After an unconfirmed answer the same button turns into the explain action.
    EXPECT_EQ(allow->text(), QStringLiteral("查看说明"));
}

TEST(PermissionsPageTest, KeyMonitoringFollowsTheDesktop)
{
    {
        PageScene scene;
        scene.system.inputGranted = true;
        scene.page->show();
        EXPECT_EQ(scene.page->input(), PermissionStatus::granted);
        EXPECT_TRUE(scene.inputRow()->showsGranted());
        scene.system.gate.reply(Evidence::unconfirmed);
        scene.activate();
        EXPECT_EQ(scene.system.reinstalls, 1) << "reinstalled when it reads granted, not at every return";
    }
    PageScene scene;
    scene.system.inputGranted = false;
    scene.page->show();
    scene.system.gate.reply(Evidence::verified);
    EXPECT_EQ(scene.page->input(), PermissionStatus::needsSettings);
    EXPECT_EQ(scene.system.reinstalls, 0);
    // Denied key monitoring gives needsSettings with a line that names the shortcut command, and
    // it leaves the warning hidden once system audio is verified.
    EXPECT_EQ(scene.inputRow()->statusText(),
              QStringLiteral("这个桌面不允许应用监听按键；可以在系统设置的键盘快捷键里添加命令 vantorel --toggle。"));
    EXPECT_FALSE(scene.warningShown()) << "key monitoring is optional";

    // Clicking the action asks the desktop once and, still denied, opens the hint panel for the
    // input row with a command card.
    QTest::mouseClick(scene.inputRow()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(scene.system.inputRequests, 1);
    ASSERT_TRUE(scene.hints.isShowing());
    EXPECT_EQ(scene.hints.listName(), QStringLiteral("输入监控"));
    EXPECT_EQ(scene.page->hintFor(), PermissionsPage::inputItem);
    DropHintView* view = scene.hints.panel()->view();
    ASSERT_NE(view->commandCard(), nullptr);
    EXPECT_EQ(view->commandCard()->command(), QStringLiteral("vantorel --toggle"));
    EXPECT_EQ(scene.system.gate.calls, 1) << "system audio was heard: no new probe";

    scene.activate();
    EXPECT_TRUE(scene.hints.isShowing()) << "still not granted";
    // Flipping the fake's field is how the desktop grants between two activations; only the second
    // one closes the hint and reinstalls the hotkey.
    scene.system.inputGranted = true;
    scene.activate();
    EXPECT_FALSE(scene.hints.isShowing());
    EXPECT_EQ(scene.page->hintFor(), QString());
    EXPECT_EQ(scene.page->input(), PermissionStatus::granted);
    EXPECT_EQ(scene.system.reinstalls, 1);
}

TEST(PermissionsPageTest, TheSystemAudioHintStaysUntilSoundIsHeard)
{
    PageScene scene;
    scene.system.inputGranted = false;
    scene.page->show();
    scene.system.gate.reply(Evidence::unconfirmed);
    // Clicking explain on an unconfirmed audio row opens a hint with a guidance label and no
    // command card.
    QTest::mouseClick(scene.audioRow()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(scene.hints.isShowing());
    EXPECT_EQ(scene.hints.listName(), QStringLiteral("系统音频录制"));
    DropHintView* view = scene.hints.panel()->view();
    EXPECT_EQ(view->commandCard(), nullptr);
    ASSERT_NE(view->guidanceLabel(), nullptr);
    EXPECT_EQ(view->guidanceLabel()->text(),
              QStringLiteral("请确认 PulseAudio 或 PipeWire 正在运行并有默认输出设备，播放一段声音后回到这里。"));
    EXPECT_EQ(scene.system.gate.calls, 1) << "the button explains; it does not probe";

    // Key monitoring turns granted: not the hint's row.
    scene.system.inputGranted = true;
    scene.activate();
    EXPECT_EQ(scene.page->input(), PermissionStatus::granted);
    EXPECT_TRUE(scene.hints.isShowing());
    // That activation also started a probe, since audio was still unconfirmed; answering it
    // unconfirmed keeps the hint.
    scene.system.gate.reply(Evidence::unconfirmed);
    EXPECT_TRUE(scene.hints.isShowing());

    scene.activate();
    // Only a verified answer closes the audio hint and clears hintFor.
    scene.system.gate.reply(Evidence::verified);
    EXPECT_FALSE(scene.hints.isShowing());
    EXPECT_EQ(scene.page->hintFor(), QString());
}

TEST(PermissionsPageTest, AProbeThatEndsAfterThePageIsGoneChangesNothing)
{
    PageScene scene;
    scene.page->show();
    ASSERT_TRUE(scene.system.gate.pending());
    // The page goes away while its first probe is pending; the failed answer that follows must
    // open no hint, and the scene's destructor then finds nothing pending.
    scene.page.reset();
    scene.system.gate.reply(Evidence::failed, QStringLiteral("gone"));
    EXPECT_FALSE(scene.hints.isShowing());
}

} // namespace
