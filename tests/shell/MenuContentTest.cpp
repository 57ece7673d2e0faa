// The tray panel's content over a scripted session, offscreen: which rows are
// there in each session state with their texts and disabled states, the status
// card, the keyboard, the commands and the output switcher (over a fake
// device list; the real sound server is TrayPanelSystemTest's).
#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "platform/SettingsStore.h"
#include "shell/HotkeyDisplayRevision.h"
#include "shell/traypanel/AccessibleMenuCommand.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/MenuLevelMeter.h"
#include "shell/traypanel/MenuStatusBlock.h"
#include "shell/traypanel/TrayPanelHost.h"
#include "support/FakeTrayPanel.h"
#include "support/RunTask.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"

#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QAbstractButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the file browser.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in order.
    QList<QUrl> urls;
    // Whether folder existed at the moment open ran, so a test can check it was created before
    // being opened.
    bool existed = false;
    QString folder;
public Q_SLOTS:
    // Invoked by name through QDesktopServices::setUrlHandler for each file URL instead of a real
    // file browser.
    void open(const QUrl& url)
    {
        urls.append(url);
        existed = QDir(folder).exists();
    }
};

// The pieces a test looks at, by their object names.
struct Rows {
    // Found by object name; findChild gives null when no child has the name and tests dereference
    // these, so every name must exist in every state and absence is checked through visibility.
    QWidget* primary;
    QWidget* pause;
    VTLabel* hotkey;
    VTLabel* hint;
    VTLabel* warning;
    QAbstractButton* language;
};

class MenuContentTest : public ::testing::Test {
protected:
    // The services read the test's fields through lambdas, so changing hotkeyAvailable or
    // hotkeyMode changes what the panel sees; dismiss, activate, updates and quit append to log in
    // call order, and quit records running and status at that moment so the order of stopping and
    // quitting can be checked.
    MenuContentTest()
    {
        // Resets the shared settings store so a value set in one test cannot leak into the next;
        // the destructor resets it again.
        SettingsStore::resetStandardForTesting();
        services.hotkeyAvailable = [this] { return hotkeyAvailable; };
        services.hotkeyMode = [this] { return hotkeyMode; };
        services.comboDisplay = [] { return QStringLiteral("Ctrl+Alt+K"); };
        services.doubleTapDisplay = [] { return trAny(QStringLiteral("双击左 Super")); };
        services.hotkeyRevision = &revision;
        services.enter = [this](std::optional<MainSection> section) {
            entered.append(section ? mainSectionTitleKey(*section) : QStringLiteral("-"));
        };
        services.dismissMenu = [this] { log.append(QStringLiteral("dismiss")); };
        services.activateApp = [this] { log.append(QStringLiteral("activate")); };
        services.checkForUpdates = [this] { log.append(QStringLiteral("updates")); };
        services.requestQuit = [this] {
            log.append(QStringLiteral("quit running=%1 status=%2").arg(session->state().running()).arg(session->state().status()));
        };
    }
    ~MenuContentTest() override { SettingsStore::resetStandardForTesting(); }

    // Loads a sample script and builds a new panel over that session's state, replacing any
    // earlier panel and session.
    void make(const QString& sample)
    {
        session = ScriptedSession::fromFile(ScriptedSession::samplePath(sample));
        content = std::make_unique<MenuContent>(session->state(), services);
    }
    Rows rows() const
    {
        return {content->findChild<QWidget*>(QStringLiteral("vt-menu-primary")),
                content->findChild<QWidget*>(QStringLiteral("vt-menu-pause")),
                content->findChild<VTLabel*>(QStringLiteral("vt-menu-hotkey")),
                content->findChild<VTLabel*>(QStringLiteral("vt-menu-signin-hint")),
                content->findChild<VTLabel*>(QStringLiteral("vt-menu-warning")),
                content->findChild<QAbstractButton*>(QStringLiteral("vt-menu-language"))};
    }
    AccessibleMenuCommand* command(const char* name) const
    {
        return content->findChild<AccessibleMenuCommand*>(QString::fromLatin1(name));
    }
    // Visibility relative to the panel, so rows can be checked while the panel itself was never
    // shown.
    bool shown(QWidget* w) const { return w->isVisibleTo(content.get()); }

    // A temporary home, so the records folder test writes only under it.
    TempHome home;
    FakeOutputDevices devices;
    FakeCaptionWindow window;
    HotkeyDisplayRevision revision;
    bool hotkeyAvailable = true;
    HotkeyMode hotkeyMode = HotkeyMode::combo;
    // Built from devices, window and revision, which must be declared above it because members
    // initialize in declaration order; the constructor body then overrides some of its functions.
    TrayPanelServices services = inertTrayPanelServices(devices, window, revision);
    QStringList entered;
    QStringList log;
    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<MenuContent> content;
};

} // namespace

TEST_F(MenuContentTest, RowsTextsAndDisabledStatesFollowTheSession)
{
    const QString start = QStringLiteral("开始字幕"), stop = QStringLiteral("停止字幕");
    const QString silentText = QStringLiteral("20 秒没听到声音：检查会议是否在播放、输出设备是否正确");
    const QString stalledText = QStringLiteral("音频输入停止了：检查输出设备是否被拔掉");
    struct Case {
        const char* name;
        std::function<void(CaptionState&)> setUp;
        QString primary;
        QString pause; // empty: the row is absent
        bool pauseEnabled;
        bool languageEnabled;
        QString warning; // empty: absent
        bool signInHint;
    };
    // Starting has no pause row and a disabled language picker; resuming and switching language
    // disable the pause row too; with both stalled and silent set, the stalled text wins.
    const QList<Case> cases = {
        {"idle", [](CaptionState&) {}, start, {}, true, true, {}, false},
        {"starting", [](CaptionState& s) { s.setStarting(true); }, stop, {}, true, false, {}, false},
        {"running", [](CaptionState& s) { s.setRunning(true); }, stop, QStringLiteral("暂停字幕"), true, true, {}, false},
        {"paused", [](CaptionState& s) { s.setRunning(true); s.setPaused(true); }, stop, QStringLiteral("继续字幕"), true,
         true, {}, false},
        {"resuming", [](CaptionState& s) { s.setRunning(true); s.setPaused(true); s.setResuming(true); }, stop,
         QStringLiteral("继续字幕"), false, false, {}, false},
        {"switching language", [](CaptionState& s) { s.setRunning(true); s.setSwitchingMeetingLanguage(true); }, stop,
         QStringLiteral("暂停字幕"), false, false, {}, false},
        {"silent", [](CaptionState& s) { s.setRunning(true); s.setSilentTooLong(true); }, stop,
         QStringLiteral("暂停字幕"), true, true, silentText, false},
        {"stalled and silent", [](CaptionState& s) { s.setRunning(true); s.setSilentTooLong(true); s.setAudioStalled(true); },
         stop, QStringLiteral("暂停字幕"), true, true, stalledText, false},
        {"signed out", [](CaptionState& s) { s.setSessionToken(QString()); }, start, {}, true, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the signed-out idle sample and then sets a token, so only the case
        // that clears it again shows the sign-in hint.
        make(QStringLiteral("idle-signed-out"));
        session->state().setSessionToken(QStringLiteral("token"));
        c.setUp(session->state());
        const Rows r = rows();
        // Rows holds plain widgets; the primary and pause rows are buttons, so the cast reads
        // their text.
        EXPECT_EQ(static_cast<QAbstractButton*>(r.primary)->text(), c.primary);
        EXPECT_EQ(shown(r.pause), !c.pause.isEmpty());
        if (!c.pause.isEmpty()) {
            EXPECT_EQ(static_cast<QAbstractButton*>(r.pause)->text(), c.pause);
            EXPECT_EQ(r.pause->isEnabled(), c.pauseEnabled);
        }
        EXPECT_EQ(r.language->isEnabled(), c.languageEnabled);
        EXPECT_EQ(shown(r.warning), !c.warning.isEmpty());
        if (!c.warning.isEmpty())
            EXPECT_EQ(r.warning->text(), c.warning);
        EXPECT_EQ(shown(r.hint), c.signInHint);
        if (c.signInHint)
            EXPECT_EQ(r.hint->text(), QStringLiteral("未登录 · 点「打开 Vantorel」登录"));
        // Combo mode with the hotkey available shows the comboDisplay text in every state.
        EXPECT_EQ(r.hotkey->text(), QStringLiteral("快捷键：Ctrl+Alt+K"));
        // The rows every state has.
        for (const char* name : {"vt-menu-position", "vt-menu-compact", "vt-menu-display", "vt-menu-term",
                                 "vt-menu-caption-window", "vt-menu-reset-position", "vt-menu-records", "vt-menu-open",
                                 "vt-menu-settings", "vt-menu-updates", "vt-menu-quit"})
            EXPECT_TRUE(shown(content->findChild<QWidget*>(QString::fromLatin1(name)))) << name;
    }
}

TEST_F(MenuContentTest, TheFooterFollowsTheHotkeyRevisionWhileOpen)
{
    make(QStringLiteral("running"));
    // The footer follows the revision only while the panel is presented.
    content->setPresented(true);
    EXPECT_EQ(rows().hotkey->text(), QStringLiteral("快捷键：Ctrl+Alt+K"));
    hotkeyMode = HotkeyMode::doubleCommand;
    // Changing the mode alone leaves the text; the panel asks the services again only when the
    // revision is raised.
    EXPECT_EQ(rows().hotkey->text(), QStringLiteral("快捷键：Ctrl+Alt+K")) << "read again only on a new revision";
    revision.raise();
    EXPECT_EQ(rows().hotkey->text(), QStringLiteral("双击左 Super"));
    hotkeyAvailable = false;
    revision.raise();
    // With no hotkey available the footer gives the manual binding hint instead of any key text.
    EXPECT_EQ(rows().hotkey->text(), QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
}

TEST_F(MenuContentTest, StatusCardTitleMeterAndHeight)
{
    make(QStringLiteral("idle-signed-out"));
    CaptionState& s = session->state();
    // Sized and shown so the card has real geometry for widths and so the meter animates.
    content->resize(content->sizeHint());
    content->show();
    MenuStatusBlock* card = content->statusBlock();

    // Stopped with a warning left over: the idle look, "Vantorel", no meter.
    s.setSilentTooLong(true);
    s.setAudioStalled(true);
    EXPECT_EQ(card->title(), QStringLiteral("Vantorel"));
    EXPECT_EQ(card->look().kind, StatusCardLook::Kind::idle);
    EXPECT_FALSE(card->meter()->isVisibleTo(card));
    // An idle card forces no appearance; a running one is always dark.
    EXPECT_FALSE(VTAppearance::forced(card).has_value());

    s.setAudioStalled(false);
    s.setSilentTooLong(false);
    s.setRunning(true);
    EXPECT_EQ(card->title(), QStringLiteral("正在听…"));
    EXPECT_TRUE(card->meter()->isVisibleTo(card));
    EXPECT_EQ(VTAppearance::of(card), VTAppearanceMode::Dark) << "a running card is always dark";

    // The meter: never narrower than 4, full at 1.
    card->meter()->resize(240, MenuLevelMeter::barHeight);
    // At level 0 the fill is the 4-wide minimum; at 1 it spans the whole 240.
    card->meter()->setLevel(0.0, false);
    EXPECT_EQ(card->meter()->fillWidth(), 4.0);
    card->meter()->setLevel(1.0, false);
    EXPECT_EQ(card->meter()->fillWidth(), 240.0);
    // Set through the state, the target level changes at once while the shown level slides from
    // 1.0 toward 0.5, waited for up to 5000 ms.
    s.setAudioLevel(0.5); // slides there
    EXPECT_EQ(card->meter()->level(), 0.5);
    EXPECT_EQ(card->meter()->shownLevel(), 1.0) << "a shown meter slides from where it was";
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->meter()->shownLevel() == 0.5; }, 5000));
    // With the menu closed the level is taken at once: no frames run for a
    // meter nobody sees.
    content->hide();
    // While the panel is hidden the shown level jumps straight to the new value.
    s.setAudioLevel(0.2);
    EXPECT_EQ(card->meter()->shownLevel(), 0.2);
    content->show();

    // A long status line makes the card taller at the panel's width; nothing is cut.
    const int width = card->width();
    const int before = card->heightForWidth(width);
    const QString longStatus = QStringLiteral("转写流中断：") + QString(QStringLiteral("很长的说明文字 ")).repeated(20);
    s.setStatus(longStatus);
    // The long status must add more than three lines' worth of height, so it wraps rather than
    // being cut.
    EXPECT_GT(card->heightForWidth(width), before + 3 * card->fontMetrics().height());
    EXPECT_EQ(card->statusText(), longStatus);
}

TEST_F(MenuContentTest, OutsideTextIsShownAsPlainTextAndOnlyTheDefaultSinkIsChecked)
{
    // Two sinks with the same description; device names come from any client.
    devices.answer.devices = {{7, QStringLiteral("Speakers")}, {9, QStringLiteral("Speakers")},
                              {11, QStringLiteral("<b>Rock & Roll</b>")}};
    // The default is the second "Speakers" entry, id 9; only its action carries the check mark
    // even though the first has the same text.
    devices.answer.defaultDevice = devices.answer.devices[1];
    make(QStringLiteral("idle-signed-out"));
    content->refreshDevices();
    runTask(content->devicesSettled());
    QMenu* menu = content->statusBlock()->switcherMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Speakers"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Speakers \u2713"));
    // QAction reads a single '&' as a shortcut marker, so a literal ampersand appears doubled; the
    // tags are kept as text.
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("<b>Rock && Roll</b>"));
    EXPECT_EQ(content->statusBlock()->deviceText(), QStringLiteral("正在听：Speakers"));

    // The status line may name files or carry a service's error text.
    session->state().setStatus(QStringLiteral("<img src=x>保存失败"));
    // Each of these labels must be plain text, so markup in a device name or status line is never
    // rendered.
    for (const char* name : {"vt-menu-status-line", "vt-menu-status-title", "vt-menu-device", "vt-menu-warning",
                             "vt-menu-hotkey"})
        EXPECT_EQ(content->findChild<QLabel*>(QString::fromLatin1(name))->textFormat(), Qt::PlainText) << name;

    // Choosing a device sets it, then shows what the server now reports.
    menu->actions()[2]->trigger();
    runTask(content->devicesSettled());
    EXPECT_EQ(devices.chosen, QList<uint32_t>{11});
    EXPECT_EQ(content->currentDevice(), QStringLiteral("<b>Rock & Roll</b>"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Speakers"));

    // No server: nothing listed, "?" and the unknown-device label.
    devices.answer = {};
    content->refreshDevices();
    runTask(content->devicesSettled());
    EXPECT_EQ(content->statusBlock()->deviceText(), QStringLiteral("正在听：?"));
    EXPECT_EQ(content->statusBlock()->switcher()->accessibleName(), QStringLiteral("切换音频来源，当前 未知设备"));
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(MenuContentTest, KeyboardFocusReturnTermFieldAndEscape)
{
    make(QStringLiteral("idle-signed-out"));
    CaptionState& s = session->state();
    s.setSessionToken(QStringLiteral("token"));
    // The host takes ownership through release(); the panel unique_ptr is now null, so the test
    // reaches the panel only through host.content().
    TrayPanelHost host(content.release(), nullptr);
    MenuContent* panel = host.content();
    host.setPresented(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window()));
    EXPECT_EQ(host.window()->objectName(), QStringLiteral("vt-menu-panel"));
    // Focus starts on the primary button.
    EXPECT_EQ(panel->focusWidget(), panel->primaryButton());

    // Return in the term field adds the trimmed term and empties the field.
    const QString glossaryBefore = s.glossary();
    panel->termField()->setFocus();
    // Spaces around the term are trimmed before it joins the glossary.
    QTest::keyClicks(panel->termField(), QStringLiteral("  Kubernetes  "));
    QTest::keyClick(panel->termField(), Qt::Key_Return);
    EXPECT_TRUE(panel->termField()->text().isEmpty());
    EXPECT_TRUE(s.glossary().split(QLatin1Char('\n')).contains(QStringLiteral("Kubernetes")));
    EXPECT_FALSE(s.running() || s.starting()) << "Return in the field does not start captions";
    const QString glossaryAfter = s.glossary();
    // A term of spaces alone trims to nothing and is dropped, though the field is still emptied.
    QTest::keyClicks(panel->termField(), QStringLiteral("   "));
    QTest::keyClick(panel->termField(), Qt::Key_Return);
    EXPECT_TRUE(panel->termField()->text().isEmpty());
    EXPECT_EQ(s.glossary(), glossaryAfter) << "a blank term adds nothing";
    EXPECT_NE(glossaryBefore, glossaryAfter);

    // Return anywhere else runs the primary button: captions start.
    panel->primaryButton()->setFocus();
    QTest::keyClick(panel->primaryButton(), Qt::Key_Return);
    EXPECT_TRUE(s.starting() || s.running());

    // Escape closes the panel.
    QTest::keyClick(panel->primaryButton(), Qt::Key_Escape);
    EXPECT_FALSE(host.presented());
    EXPECT_FALSE(host.window()->isVisible());
    EXPECT_FALSE(panel->isPresented());
}

TEST_F(MenuContentTest, CommandsDismissActivateAndAct)
{
    make(QStringLiteral("running"));
    CaptionState& s = session->state();

    // Show / hide the caption window: the title follows, the panel stays open.
    EXPECT_EQ(command("vt-menu-caption-window")->title(), QStringLiteral("显示字幕窗"));
    command("vt-menu-caption-window")->click();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("toggle")});
    EXPECT_EQ(command("vt-menu-caption-window")->title(), QStringLiteral("隐藏字幕窗"));
    EXPECT_TRUE(log.isEmpty()) << "row 13 neither dismisses nor activates";

    // Reset: shown, no longer the user's position, placed with force.
    s.settings().setValue(QStringLiteral("captionUserAdjusted"), true);
    window.calls.clear();
    command("vt-menu-reset-position")->click();
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("show"), QStringLiteral("place force")}));
    EXPECT_EQ(s.settings().boolean(QStringLiteral("captionUserAdjusted")), std::optional(false));

    // The records folder is created, then handed to the opener.
    const QString folder = home.home() + QStringLiteral("/records/2026");
    SettingsStore::standard().setValue(QStringLiteral("transcriptDir"), folder);
    FolderOpener opener;
    opener.folder = folder;
    // Routes file URLs to opener.open and removes the route right after, so no real file browser
    // opens and later tests are unaffected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    log.clear();
    entered.clear();
    command("vt-menu-records")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    EXPECT_TRUE(opener.existed) << "created before it is opened";
    // Opening records only dismisses the panel; it does not activate the app.
    EXPECT_EQ(log, QStringList{QStringLiteral("dismiss")});

    // Main window, settings, updates: dismiss, then activate, then act.
    log.clear();
    command("vt-menu-open")->click();
    command("vt-menu-settings")->click();
    command("vt-menu-updates")->click();
    // Each of the three commands dismisses, then activates; the updates command acts only after
    // both.
    EXPECT_EQ(log, (QStringList{QStringLiteral("dismiss"), QStringLiteral("activate"), QStringLiteral("dismiss"),
                                QStringLiteral("activate"), QStringLiteral("dismiss"), QStringLiteral("activate"),
                                QStringLiteral("updates")}));
    // Open enters the main window with no section, shown as "-"; settings enters with the settings
    // section's title key.
    EXPECT_EQ(entered, (QStringList{QStringLiteral("-"), QStringLiteral("设置")}));

    // Quit: captions stop with "已停止" first, then the quit is requested.
    log.clear();
    command("vt-menu-quit")->click();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("dismiss"));
    // running=0 at the request proves captions had already stopped and the stopped status was set
    // before the quit was requested.
    EXPECT_EQ(log[1], QStringLiteral("quit running=0 status=已停止"));
}

#include "MenuContentTest.moc"
