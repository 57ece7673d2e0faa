// The hotkey rows of the settings page and the key recorder, over a stand-in
// for the global hotkey that counts reinstalls.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/settings/HotkeyRecorder.h"
#include "mainwindow/settings/HotkeyRecorderRules.h"
#include "mainwindow/settings/HotkeySection.h"
#include "shell/HotkeyDisplayRevision.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using namespace HotkeyRecorderRules;

// The global hotkey as the tests script it.
struct FakeHotkey {
    // Counts calls to the backend's reinstall, so a test can check that one user action installs
    // exactly once.
    int reinstalls = 0;
    // Counts calls to requestInputMonitoring; the request never changes granted, so a test sets
    // granted itself to act out a later grant.
    int requests = 0;
    // Read by reinstall, inputMonitoringGranted and requestInputMonitoring alike, so all three
    // agree until a test flips it.
    bool granted = false;
    // Returned by the backend's available; tests set it before openSection, so the new section is
    // built with it.
    bool available = true;
    // Empty until a test sets it; the section only sees a change once the revision is raised.
    QString portalTrigger;
    // Starts as combo and changes only inside reinstall, so it reports the mode of the last
    // install, not the stored preference.
    HotkeyMode effective = HotkeyMode::combo;
    // Returned as is by lastRegisterError; a test sets it and raises the revision to act out a
    // reinstall by the shell that failed.
    int lastError = 0;
    // Raised by every reinstall; the section holds a pointer to it, so raising it from a test
    // makes the section read the backend again.
    HotkeyDisplayRevision revision;
    // Must point at the current session's settings before the backend is used, because reinstall
    // and comboDisplay dereference it.
    SettingsStore* settings = nullptr;

    // Every function captures this, so the FakeHotkey must outlive any recorder or section that
    // keeps the returned backend.
    HotkeyBackend backend()
    {
        HotkeyBackend b;
        // The double tap takes effect only when it is the stored mode and granted is true; e.g.
        // doubleCommand with granted false installs combo, as a missing XInput would.
        b.reinstall = [this] {
            ++reinstalls;
            effective = HotkeySettings::mode(*settings) == HotkeyMode::doubleCommand && granted
                ? HotkeyMode::doubleCommand
                : HotkeyMode::combo;
            // Raised after effective is updated, so whatever reads the backend on the new revision
            // sees the mode just installed.
            revision.raise();
        };
        // Shows the stored combination as code/modifiers; with nothing stored the tests expect
        // "combo 40/6144", so HotkeySettings::combo supplies those defaults.
        b.comboDisplay = [this] {
            const HotkeySettings::Combo c = HotkeySettings::combo(*settings);
            return QStringLiteral("combo %1/%2").arg(c.keyCode).arg(c.modifiers);
        };
        b.doubleTapDisplay = [] { return QStringLiteral("双击左 Super"); };
        b.inputMonitoringGranted = [this] { return granted; };
        // Returns granted unchanged, so a request while not granted leaves the section still
        // offering to check again.
        b.requestInputMonitoring = [this] {
            ++requests;
            return granted;
        };
        b.effectiveMode = [this] { return effective; };
        b.lastRegisterError = [this] { return lastError; };
        b.available = [this] { return available; };
        b.portalTrigger = [this] { return portalTrigger; };
        b.revision = &revision;
        return b;
    }
};

// Each row gives a key and its modifiers and the expected Outcome and warning; store rows also
// give the key code and modifier mask to record.
TEST(HotkeyRecorderRulesTest, EachPressIsPassedOnRefusedOrStored)
{
    const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier, super = Qt::MetaModifier;
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        Outcome outcome;
        QString warning;
        // Only compared when the outcome is store, so the other rows leave them at zero.
        quint32 code, mask;
    };
    // The three refusal texts: a combination the system reserves, Shift with no other modifier,
    // and a key that cannot be a hotkey.
    const QString reserved = QStringLiteral("这个组合被系统占用，换一个");
    const QString shiftAlone = QStringLiteral("Shift 需要和 Ctrl、Alt 或 Super 一起用");
    const QString badKey = QStringLiteral("这个键不能用作快捷键，换一个");
    // A modifier key pressed alone, or a key with no modifier, passes on and recording goes on;
    // Super+Q is refused but Super+Shift+Q is stored; Escape cancels with or without Ctrl.
    const Case cases[] = {
        {"Ctrl+Alt+K", Qt::Key_K, ctrl | alt, Outcome::store, {}, 40, 6144},
        {"K alone", Qt::Key_K, {}, Outcome::passOn, {}, 0, 0},
        {"Ctrl pressed before the key", Qt::Key_Control, ctrl, Outcome::passOn, {}, 0, 0},
        {"AltGr alone", Qt::Key_AltGr, {}, Outcome::passOn, {}, 0, 0},
        {"Super alone", Qt::Key_Meta, super, Outcome::passOn, {}, 0, 0},
        {"Caps Lock", Qt::Key_CapsLock, {}, Outcome::passOn, {}, 0, 0},
        {"Super+Q", Qt::Key_Q, super, Outcome::refuse, reserved, 0, 0},
        {"Super+Tab", Qt::Key_Tab, super, Outcome::refuse, reserved, 0, 0},
        {"Super+comma", Qt::Key_Comma, super, Outcome::refuse, reserved, 0, 0},
        {"Super+Shift+Q", Qt::Key_Q, super | shift, Outcome::store, {}, 12, 768},
        {"Shift+A", Qt::Key_A, shift, Outcome::refuse, shiftAlone, 0, 0},
        {"Ctrl+1", Qt::Key_1, ctrl, Outcome::refuse, badKey, 0, 0},
        {"Escape", Qt::Key_Escape, {}, Outcome::cancel, {}, 0, 0},
        {"Ctrl+Escape", Qt::Key_Escape, ctrl, Outcome::cancel, {}, 0, 0},
        {"Ctrl+Alt+Super+Space", Qt::Key_Space, ctrl | alt | super, Outcome::store, {}, 49, 6400},
        {"Ctrl+Shift+J", Qt::Key_J, ctrl | shift, Outcome::store, {}, 38, 4608},
    };
    for (const Case& c : cases) {
        const Decision d = decide(c.key, c.modifiers);
        EXPECT_EQ(d.outcome, c.outcome) << c.what;
        EXPECT_EQ(d.warning, c.warning) << c.what;
        // keyCode and modifiers mean something only for a stored press, so other outcomes are
        // judged by outcome and warning alone.
        if (c.outcome == Outcome::store) {
            EXPECT_EQ(d.keyCode, c.code) << c.what;
            EXPECT_EQ(d.modifiers, c.mask) << c.what;
        }
    }
}

// The recorder sits beside a focused line edit and key events go to that field, so each test can
// see whether a press reached the field or was swallowed.
class HotkeyRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the recorder is built, since its constructor is given the backend and its
        // button text comes from comboDisplay.
        hotkey.settings = &session.settings();
        window.resize(480, 200);
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit;
        column->addWidget(field);
        // The callback counts changes; a stored combination should report exactly one.
        recorder = new HotkeyRecorder(session.settings(), hotkey.backend(), [this] { ++changes; });
        column->addWidget(recorder);
        ASSERT_TRUE(design_test::activate(&window));
        field->setFocus();
    }
    // Empty when the key is absent, which the tests read as nothing stored yet.
    std::optional<double> stored(const char* key) { return session.settings().number(QString::fromLatin1(key)); }

    // Chinese UI language, so the expected labels below are the zh-Hans texts.
    ScriptedSession session{settings_test::zhHans()};
    // Declared before window, so it is destroyed after the window and its recorder, whose backend
    // functions point into it.
    FakeHotkey hotkey;
    QWidget window;
    QLineEdit* field = nullptr;
    // Owned by the window once it is in the layout; one test deletes it directly.
    HotkeyRecorder* recorder = nullptr;
    int changes = 0;
};

TEST_F(HotkeyRecorderTest, ACombinationIsStoredWholeThenInstalledOnce)
{
    // Before any recording the button shows the default combination through comboDisplay.
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("combo 40/6144"));
    EXPECT_GE(recorder->recordButton()->minimumWidth(), 140);
    EXPECT_EQ(recorder->hintLabel()->text(), QStringLiteral("需含 Ctrl、Alt、Super 中至少一个"));
    recorder->recordButton()->click();
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("请按下组合键…"));
    EXPECT_TRUE(recorder->cancelButton()->isVisible());
    EXPECT_EQ(recorder->hintLabel()->text(), QStringLiteral("按 Esc 取消"));

    // A plain K is typing, not a hotkey; Ctrl on its own records nothing yet.
    QTest::keyClick(field, Qt::Key_K);
    // K with no modifier passes on, so it reaches the field as typing.
    EXPECT_EQ(field->text(), QStringLiteral("k"));
    // Ctrl alone passes on too: recording goes on and no key code is stored.
    QTest::keyPress(field, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_FALSE(stored("hotkeyKeyCode").has_value());

    // Ctrl+Alt+J is stored as code 38 with mask 6144 and ends recording.
    QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(stored("hotkeyKeyCode"), 38.0);
    EXPECT_EQ(stored("hotkeyModifiers"), 6144.0);
    // One reinstall after both values are written; installing between the two writes would pair
    // the new key with the old modifiers.
    EXPECT_EQ(hotkey.reinstalls, 1) << "never the new key with the old modifiers";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(recorder->recordButton()->text(), QStringLiteral("combo 38/6144"));
    // The field still holds only the earlier k, so the stored press never reached it.
    EXPECT_EQ(field->text(), QStringLiteral("k")) << "the combination was swallowed";
}

TEST_F(HotkeyRecorderTest, RefusedPressesWarnAndRecordingGoesOn)
{
    recorder->start();
    // Super+Q is refused with the reserved warning, and recording stays on for another try.
    QTest::keyClick(field, Qt::Key_Q, Qt::MetaModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->warningLabel()->text(), QStringLiteral("这个组合被系统占用，换一个"));
    EXPECT_FALSE(recorder->warningLabel()->isHidden());
    // A second refusal replaces the first warning with the Shift one.
    QTest::keyClick(field, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(recorder->warningLabel()->text(), QStringLiteral("Shift 需要和 Ctrl、Alt 或 Super 一起用"));
    // Unlike a passed-on press, refused presses never reach the field.
    EXPECT_TRUE(field->text().isEmpty()) << "a refused press is swallowed";
    EXPECT_FALSE(stored("hotkeyKeyCode").has_value());

    // A stored combination clears the warning.
    QTest::keyClick(field, Qt::Key_Q, Qt::MetaModifier | Qt::ShiftModifier);
    // Adding Shift makes Super+Q acceptable: 12 and 768 are stored and the warning is hidden.
    EXPECT_EQ(stored("hotkeyKeyCode"), 12.0);
    EXPECT_EQ(stored("hotkeyModifiers"), 768.0);
    EXPECT_TRUE(recorder->warningLabel()->isHidden());

    // Escape stops and stores nothing.
    recorder->start();
    // Escape ends recording but keeps the stored 12, and the reinstall count stays at the one from
    // Super+Shift+Q.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(stored("hotkeyKeyCode"), 12.0);
    EXPECT_EQ(hotkey.reinstalls, 1);
}

TEST_F(HotkeyRecorderTest, LeavingMidRecordingLeavesNoFilterBehind)
{
    recorder->start();
    // Hiding the recorder ends recording, so a later Ctrl+Alt+K on the field is not taken.
    recorder->hide();
    EXPECT_FALSE(recorder->isRecording());
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(stored("hotkeyKeyCode").has_value());

    recorder->show();
    recorder->start();
    // Deleting a recorder in the middle of recording must stop it listening, or the next press
    // would go to a destroyed object.
    delete recorder;
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(stored("hotkeyKeyCode").has_value());
    // No press was stored in either case, so nothing was ever installed.
    EXPECT_EQ(hotkey.reinstalls, 0);
}

class HotkeySectionTest : public settings_test::SettingsFixture {
protected:
    // open() replaces the session and the pane, which destroys any section added before, so every
    // call builds a fresh section over the new session.
    void openSection(const QJsonObject& preferences = {})
    {
        open(QJsonObject{{QStringLiteral("preferences"), preferences}});
        // Rebound after open because the session, and with it the settings object, is new.
        hotkey.settings = &session->settings();
        section = new HotkeySection(state(), pane->viewState(), hotkey.backend());
        pane->layout()->addWidget(section);
        section->show();
    }
    // Clicks every segment whose text matches; an unknown text clicks nothing.
    static void choose(VTSegmentedPicker* picker, const QString& text)
    {
        for (VTButton* segment : picker->segments()) {
            if (segment->text() == text)
                segment->click();
        }
    }

    FakeHotkey hotkey;
    HotkeySection* section = nullptr;
};

TEST_F(HotkeySectionTest, ChoosingAKindStoresItReinstallsOnceAndRaisesTheTick)
{
    openSection();
    // With no hotkeyMode preference the picker starts on doubleCommand.
    EXPECT_EQ(section->modePicker()->selection().toString(), QStringLiteral("doubleCommand"));
    choose(section->modePicker(), QStringLiteral("组合键"));
    EXPECT_EQ(session->settings().string(QStringLiteral("hotkeyMode")), QStringLiteral("combo"));
    EXPECT_EQ(hotkey.reinstalls, 1);
    // The view state's hotkeyTick follows the reinstalls one for one in this test: 1 here, 4 at
    // the end.
    EXPECT_EQ(pane->viewState().hotkeyTick, 1);
    // The recorder exists only while the combination mode is chosen.
    ASSERT_NE(section->recorder(), nullptr);
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("当前生效：combo 40/6144"));

    // Back to the double tap, without the keyboard listener: the stand-in combination.
    section->recorder()->start();
    // Switching back while the recorder is recording removes it, and since granted is false the
    // reinstall falls back to the combination, which the detail line names.
    choose(section->modePicker(), QStringLiteral("双击左 Super"));
    EXPECT_EQ(session->settings().string(QStringLiteral("hotkeyMode")), QStringLiteral("doubleCommand"));
    EXPECT_EQ(section->recorder(), nullptr);
    EXPECT_EQ(section->detailLabel()->text(),
              QStringLiteral("双击左 Super 需要带 XInput 扩展的 X11 会话，这个桌面没有 XInput；现在用 combo 40/6144。"));
    ASSERT_NE(section->grantButton(), nullptr);
    // With nothing granted the button offers to check again instead of asking for a grant.
    EXPECT_EQ(section->grantButton()->text(), QStringLiteral("重新检查")) << "nothing to grant: it checks again";
    section->grantButton()->click();
    EXPECT_EQ(hotkey.requests, 1);
    EXPECT_EQ(section->grantButton()->text(), QStringLiteral("重新检查")) << "still no XInput";
    EXPECT_EQ(section->detailLabel()->colour().name(), VTColor::warning().name());
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("当前生效：combo 40/6144"));
    // Ctrl+Alt+J on the host stores nothing, so the removed recorder stopped listening when it
    // went.
    QTest::keyClick(host.get(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(session->settings().contains(QStringLiteral("hotkeyKeyCode"))) << "the old recorder stopped";

    // XInput there now: checking again reinstalls, and the double tap is in force.
    hotkey.granted = true;
    // Choosing the two modes made two reinstalls, so the two clicks on the button account for the
    // other two of the four.
    section->grantButton()->click();
    EXPECT_EQ(hotkey.requests, 2);
    EXPECT_EQ(hotkey.reinstalls, 4);
    EXPECT_EQ(pane->viewState().hotkeyTick, 4);
    EXPECT_EQ(section->detailLabel()->text(), QStringLiteral("已授权「输入监控」，双击左 Super 键开关字幕。"));
    // Now effective is doubleCommand, so the status line shows doubleTapDisplay instead of the
    // combination.
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("当前生效：双击左 Super"));
}

TEST_F(HotkeySectionTest, AFailedRegistrationAndAWaylandSessionSayWhatHolds)
{
    openSection({{QStringLiteral("hotkeyMode"), QStringLiteral("combo")}});
    // No reinstall happens here: raising the revision alone makes the section read
    // lastRegisterError and show the failure in the warning colour.
    hotkey.lastError = 10;
    hotkey.revision.raise(); // a reinstall by the shell
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("组合键注册失败（可能被其他 app 占用），换一个"));
    EXPECT_EQ(section->statusLabel()->colour().name(), VTColor::warning().name());

    hotkey.available = false;
    // available is read when the section is built, so the section is opened again over a new
    // session.
    openSection({{QStringLiteral("hotkeyMode"), QStringLiteral("combo")}});
    EXPECT_EQ(section->recorder(), nullptr);
    EXPECT_EQ(section->detailLabel()->text(),
              QStringLiteral("这个桌面不允许应用注册全局快捷键。请在系统设置的键盘快捷键里添加命令 vantorel --toggle。"));
    // With no global registration at all the status line is hidden, not shown as a failure.
    EXPECT_TRUE(section->statusLabel()->isHidden()) << "not a registration failure";

    // The desktop's shortcuts portal bound a key meanwhile: the section says
    // the desktop owns it and names the trigger it reports.
    hotkey.portalTrigger = QStringLiteral("Meta+Shift+C");
    // available is still false; once a portal trigger is reported and the revision raised, the
    // detail line and the status line both switch to the desktop's binding.
    hotkey.revision.raise();
    EXPECT_EQ(section->detailLabel()->text(),
              QStringLiteral("这个桌面通过系统的全局快捷键服务开关字幕，按键可在系统设置里更改。"));
    EXPECT_FALSE(section->statusLabel()->isHidden());
    EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("当前生效：Meta+Shift+C"));
}

} // namespace
