// The captions home page over a scripted session: what it shows and enables in
// each session state, what its controls do, the language pickers and their
// load, the hotkey line, the sign-in hint and the summary consent card.
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/home/CaptionsHome.h"
#include "mainwindow/home/HomeCaptionControls.h"
#include "mainwindow/home/HomeLanguagePickers.h"
#include "mainwindow/home/SummaryConsentCard.h"
#include "mainwindow/home/TargetLanguagePicker.h"
#include "platform/SettingsStore.h"
#include "shell/GlobalHotkey.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "views/HomeCaptionPreview.h"
#include "views/HomeSymbolButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a signed-in script in the given phase. It writes uiLanguage zh-Hans over any value the
// caller passed in preferences, so every expected label in these tests is the Simplified Chinese
// one.
QJsonObject signedIn(const QString& phase, QJsonObject preferences = {})
{
    preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
    return QJsonObject{{QStringLiteral("preferences"), preferences},
                       {QStringLiteral("signedIn"), true},
                       {QStringLiteral("state"), phase}};
}

// Pairs a scripted session with a page built over its state. Construction and build() are separate
// steps so a test can change state() first (switching, resuming, surface, target language) and the
// page reads those values when it is made.
struct HomePage {
    explicit HomePage(const QJsonObject& script)
        : session(script)
    {
    }
    void build()
    {
        // The page takes the session's state by reference, so the page must not outlive `session`.
        page = std::make_unique<CaptionsHome>(session.state());
        page->resize(704, 900);
    }
    void show()
    {
        page->show();
        // An ASSERT inside this helper only leaves show() and not the calling test. Tests that
        // check loaded picker contents need show() after build(), because this wait makes sure at
        // least one locale load has finished.
        ASSERT_TRUE(waitUntil([&] { return page->localeLoads() > 0; }));
    }
    CaptionState& state() { return session.state(); }
    // Dereferences the page, so it is valid only after build().
    HomeCaptionControls& controls() { return *page->controls(); }

    // Declared before `page`, so members are destroyed in reverse order and the page goes first,
    // while the state it refers to still exists.
    ScriptedSession session;
    std::unique_ptr<CaptionsHome> page;
};

// Each row builds a fresh page over one session state and checks the buttons, the pickers and the
// preview as they stand right after build, with no clicks.
TEST(CaptionsHomeTest, ControlsAndPickersPerSessionState)
{
    const QString stop = QStringLiteral("停止字幕");
    const QString start = QStringLiteral("开始字幕");
    // `phase` goes into the script. `extra` is then applied to the state before build, so a flag
    // such as switching or resuming can sit on top of a phase. Example: "switching" is phase
    // running plus setSwitchingMeetingLanguage(true), which keeps the pause button shown but
    // disabled, disables the meeting picker and locks the target.
    const struct {
        const char* name;
        const char* phase;
        std::function<void(CaptionState&)> extra;
        QString primary;
        bool pauseShown, pauseEnabled;
        QString pauseName;
        bool meetingEnabled, targetLocked;
    } cases[] = {
        {"idle", "idle", {}, start, false, true, QStringLiteral("暂停字幕"), true, false},
        {"starting", "starting", {}, stop, false, true, QStringLiteral("暂停字幕"), false, true},
        {"running", "running", {}, stop, true, true, QStringLiteral("暂停字幕"), true, true},
        {"switching", "running", [](CaptionState& s) { s.setSwitchingMeetingLanguage(true); }, stop, true, false,
         QStringLiteral("暂停字幕"), false, true},
        {"paused", "paused", {}, stop, true, true, QStringLiteral("继续字幕"), true, true},
        {"resuming", "paused", [](CaptionState& s) { s.setResuming(true); }, stop, true, false,
         QStringLiteral("继续字幕"), false, true},
        {"translation paused", "running", [](CaptionState& s) { s.pause(CaptionState::PauseReason::session); }, stop,
         true, true, QStringLiteral("暂停字幕"), true, true},
    };
    for (const auto& c : cases) {
        HomePage home(signedIn(QString::fromLatin1(c.phase)));
        // Runs before build() so the first render already reflects the extra flag.
        if (c.extra)
            c.extra(home.state());
        home.build();
        HomeCaptionControls& controls = home.controls();
        EXPECT_EQ(controls.primaryButton()->text(), c.primary) << c.name;
        // The primary button stays enabled in every row, including starting, switching and
        // resuming.
        EXPECT_TRUE(controls.primaryButton()->isEnabled()) << c.name;
        EXPECT_EQ(!controls.pauseButton()->isHidden(), c.pauseShown) << c.name;
        EXPECT_EQ(controls.pauseButton()->isEnabled(), c.pauseEnabled) << c.name;
        EXPECT_EQ(controls.pauseButton()->accessibleName(), c.pauseName) << c.name;
        EXPECT_EQ(controls.pauseButton()->toolTip(), c.pauseName) << c.name;
        EXPECT_EQ(home.page->languagePickers()->meetingPicker()->isEnabled(), c.meetingEnabled) << c.name;
        TargetLanguagePicker* target = home.page->languagePickers()->targetPicker();
        EXPECT_EQ(target->isLocked(), c.targetLocked) << c.name;
        // A locked target is shown two ways: the combo box is disabled and the cover over it is
        // visible. Both are checked against the same flag.
        EXPECT_EQ(target->comboBox()->isEnabled(), !c.targetLocked) << c.name;
        EXPECT_EQ(!target->lockedCover()->isHidden(), c.targetLocked) << c.name;
        // The preview shows example content only when the script phase is "idle". The "translation
        // paused" row has phase running, so it shows live content.
        EXPECT_EQ(home.page->preview()->content().isExample, QLatin1String(c.phase) == QLatin1String("idle")) << c.name;
    }
}

// Start, pause, press the primary button while paused (which resumes and does not stop), then
// press it again to stop.
TEST(CaptionsHomeTest, APausedPressResumesAndASecondStops)
{
    HomePage home(signedIn(QStringLiteral("idle")));
    home.build();
    home.show();
    HomeCaptionControls& controls = home.controls();
    QTest::mouseClick(controls.primaryButton(), Qt::LeftButton);
    // Starting from idle is asynchronous, so the test waits for running instead of checking right
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return home.state().running(); }));
    EXPECT_EQ(controls.primaryButton()->text(), QStringLiteral("停止字幕"));
    ASSERT_FALSE(controls.pauseButton()->isHidden());

    // Pausing takes effect synchronously: paused(), the status line and the toggled accessible
    // name all hold directly after the click.
    QTest::mouseClick(controls.pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(home.state().paused());
    EXPECT_EQ(home.page->statusLine()->text(), QStringLiteral("已暂停"));
    EXPECT_EQ(controls.pauseButton()->accessibleName(), QStringLiteral("继续字幕"));

    QTest::mouseClick(controls.primaryButton(), Qt::LeftButton);
    // Resuming passes through a resuming step, so both paused and resuming must have cleared
    // before running is checked.
    ASSERT_TRUE(waitUntil([&] { return !home.state().paused() && !home.state().resuming(); }));
    EXPECT_TRUE(home.state().running());

    // Stopping is synchronous. The label returns to the start text and the pause button is hidden
    // again at once.
    QTest::mouseClick(controls.primaryButton(), Qt::LeftButton);
    EXPECT_FALSE(home.state().running());
    EXPECT_EQ(controls.primaryButton()->text(), QStringLiteral("开始字幕"));
    EXPECT_TRUE(controls.pauseButton()->isHidden());
}

TEST(CaptionsHomeTest, ThePauseButtonResumesWhilePaused)
{
    HomePage home(signedIn(QStringLiteral("idle")));
    home.build();
    home.show();
    QTest::mouseClick(home.controls().primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return home.state().running(); }));
    QTest::mouseClick(home.controls().pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(home.state().paused());
    // A second press of the pause button resumes, through the same asynchronous resuming step as
    // the primary button.
    QTest::mouseClick(home.controls().pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !home.state().paused() && !home.state().resuming(); }));
    EXPECT_TRUE(home.state().running());
}

TEST(CaptionsHomeTest, SignedOutStartShowsTheHintAndOpensSettings)
{
    // No "signedIn" key in this script, so the session starts signed out.
    HomePage home(QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
                              {QStringLiteral("state"), QStringLiteral("idle")}});
    home.build();
    home.show();
    // The hint stays hidden until a start is attempted.
    EXPECT_TRUE(home.page->signInHint()->isHidden());
    QTest::mouseClick(home.controls().primaryButton(), Qt::LeftButton);
    EXPECT_FALSE(home.state().running());
    EXPECT_EQ(home.page->statusLine()->text(), QStringLiteral("未登录"));
    EXPECT_FALSE(home.page->signInHint()->isHidden());
    EXPECT_EQ(home.page->signInHintText()->text(), QStringLiteral("登录后才能开始翻译字幕。"));
    // A signed-out press opens exactly one section, settings, in the scripted shell.
    EXPECT_EQ(home.session.shell().openedSections, QList<MainSection>{MainSection::settings});

    // Setting a token alone hides the hint again, with no further press.
    home.state().setSessionToken(QStringLiteral("token"));
    EXPECT_TRUE(home.page->signInHint()->isHidden());
}

TEST(CaptionsHomeTest, PreviewFollowsTheSession)
{
    // The surface and compact preferences are set in the script and again on the state directly
    // before build.
    QJsonObject script = signedIn(QStringLiteral("running"), {{QStringLiteral("captionSurface"), QStringLiteral("window")},
                                                              {QStringLiteral("compactCaptions"), true}});
    // One normal chunk with source and translation, then a marker chunk. The preview keeps
    // "Hello." and its translation as the shown pair.
    script.insert(QStringLiteral("chunks"), QJsonArray{QJsonObject{{QStringLiteral("en"), QStringLiteral("Hello.")},
                                                                   {QStringLiteral("zh"), QStringLiteral("你好。")}},
                                                       QJsonObject{{QStringLiteral("en"), QStringLiteral("已暂停")},
                                                                   {QStringLiteral("marker"), true}}});
    script.insert(QStringLiteral("status"), QStringLiteral("正在听…"));
    HomePage home(script);
    home.state().setCaptionSurface(QStringLiteral("window"));
    home.state().setCompactCaptions(true);
    home.build();
    const HomeCaptionPreviewContent& shown = home.page->preview()->content();
    EXPECT_EQ(shown.source, QStringLiteral("Hello."));
    EXPECT_EQ(shown.translation, QStringLiteral("你好。"));
    // The "window" caption surface shows up as desktop in the preview content.
    EXPECT_TRUE(shown.desktop);
    EXPECT_TRUE(shown.compact);
    EXPECT_FALSE(shown.isExample);
    // The preview's own status line carries the session status text, here 正在听….
    EXPECT_EQ(home.page->preview()->statusLine()->text(), home.state().status());

    home.state().setSilentTooLong(true);
    EXPECT_TRUE(home.page->preview()->content().warning);
    // Compares addresses, so the status line must hold the shared warning colour object itself and
    // not an equal copy.
    EXPECT_EQ(&home.page->statusLine()->colour(), &VTColor::warning());

    // The switch and the display choice write the session.
    ASSERT_TRUE(home.controls().compactSwitch()->accessibilityPress());
    // The press flips compact from true to false, in both the session and the preview.
    EXPECT_FALSE(home.state().compactCaptions());
    EXPECT_FALSE(home.page->preview()->content().compact);
    // Segment 2 of the display picker stands for "source". The choice is written to the session
    // and then reaches the preview.
    home.controls().displayPicker()->segments().at(2)->click();
    EXPECT_EQ(home.state().captionDisplay(), QStringLiteral("source"));
    EXPECT_EQ(home.page->preview()->content().display, QStringLiteral("source"));
}

TEST(CaptionsHomeTest, ControlsFallBackToAColumnAndADropDownWhenNarrow)
{
    QWidget holder;
    holder.resize(700, 200);
    // Owned by `holder` through the parent link and deleted with it.
    auto* owned = new HomeCaptionControls(&holder);
    HomeCaptionControls& controls = *owned;
    // At 640 by 80 the controls keep the wide layout with the segmented picker.
    controls.setGeometry(0, 0, 640, 80);
    holder.show();
    EXPECT_FALSE(controls.isNarrow());
    EXPECT_FALSE(controls.usesDisplayMenu());
    // At 150 by 120 they switch to a column, hide the segmented picker and use the drop-down
    // instead.
    controls.setGeometry(0, 0, 150, 120);
    EXPECT_TRUE(controls.isNarrow());
    EXPECT_TRUE(controls.usesDisplayMenu());
    EXPECT_TRUE(controls.displayPicker()->isHidden());
    // The drop-down offers the same three choices.
    QComboBox* menu = controls.displayMenu();
    // Entry 1 carries the id "translation" as its item data and its localised label as text.
    // Callers read the id, not the label.
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(1), QStringLiteral("仅译文"));
    EXPECT_EQ(menu->itemData(1).toString(), QStringLiteral("translation"));
    EXPECT_EQ(controls.compactSwitch()->objectName(), QStringLiteral("vt-compact-captions"));
    EXPECT_EQ(controls.compactSwitch()->toolTip(), QStringLiteral("紧凑字幕（只显示最近两句）"));
}

TEST(CaptionsHomeTest, LanguagePickersLoadAndWriteTheSession)
{
    // One meeting locale (ja_JP) plus the current locale en_US, before any model list is known.
    HomePage home(signedIn(QStringLiteral("idle"), {{QStringLiteral("meetingLocales"), QJsonArray{QStringLiteral("ja_JP")}},
                                                    {QStringLiteral("locale"), QStringLiteral("en_US")}}));
    // Model ids are lowercase with underscores. After the load, the picker lists them in locale-id
    // case (de_DE, fr_FR, zh_Hans_CN).
    home.session.models().installed = {QStringLiteral("en_us")};
    home.session.models().supported = {QStringLiteral("fr_fr"), QStringLiteral("zh_hans_cn"), QStringLiteral("de_de")};
    home.build();
    QComboBox* meeting = home.page->languagePickers()->meetingPicker();
    const auto ids = [&] {
        QStringList list;
        for (int i = 0; i < meeting->count(); ++i)
            list.append(meeting->itemData(i).toString());
        return list;
    };
    // Before the load: the meeting locales and the current one.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("en_US"), QStringLiteral("ja_JP")}));

    home.show();
    // The load triggered by show() copies the installed model set into the session state.
    EXPECT_EQ(home.state().installedModelLocales(), QSet<QString>{QStringLiteral("en_us")});
    // After the load, the meeting locale ja_JP leads and the rest follow in id order. The current
    // selection stays en_US even though the list was rebuilt.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("ja_JP"), QStringLiteral("de_DE"), QStringLiteral("en_US"),
                                  QStringLiteral("fr_FR"), QStringLiteral("zh_Hans_CN")}));
    EXPECT_EQ(meeting->currentData().toString(), QStringLiteral("en_US"));
    EXPECT_EQ(meeting->itemText(2), localeName(QStringLiteral("en_US")));
    // ja_JP is not among the installed models, so its entry carries the download suffix. The
    // installed en_US shows its bare name.
    EXPECT_EQ(meeting->itemText(0), localeName(QStringLiteral("ja_JP")) + QStringLiteral(" · 需下载"));

    // Index 3 of the loaded list is fr_FR. Activating it writes localeID and moves the current
    // item there.
    meeting->activated(3);
    EXPECT_EQ(home.state().localeID(), QStringLiteral("fr_FR"));
    EXPECT_EQ(meeting->currentData().toString(), QStringLiteral("fr_FR"));

    QComboBox* target = home.page->languagePickers()->targetPicker()->comboBox();
    ASSERT_EQ(target->count(), 10);
    // Index 2 of the ten targets is Japanese. The page is idle, so the preview's example
    // translation switches to the Japanese sentence.
    target->activated(2);
    EXPECT_EQ(home.state().targetLang(), QStringLiteral("Japanese"));
    EXPECT_EQ(home.page->preview()->content().translation, QStringLiteral("次の予定を一緒に確認しましょう。"));

    home.page->languagePickers()->moreLanguagesLink()->click();
    // The link changes the main section through the session state.
    EXPECT_EQ(home.state().mainSection(), MainSection::languages);
}

TEST(CaptionsHomeTest, LockedTargetShowsTheStoredLanguage)
{
    // A known stored name is shown in its own language (German as Deutsch). An unknown name is
    // shown exactly as stored.
    for (const auto& [stored, shown] : {std::pair{QStringLiteral("German"), QStringLiteral("Deutsch")},
                                        std::pair{QStringLiteral("Klingon"), QStringLiteral("Klingon")}}) {
        HomePage home(signedIn(QStringLiteral("running"), {{QStringLiteral("targetLang"), stored}}));
        // The target language is set in both the script preferences and the state, before build.
        home.state().setTargetLang(stored);
        home.build();
        TargetLanguagePicker* target = home.page->languagePickers()->targetPicker();
        EXPECT_TRUE(target->isLocked());
        EXPECT_EQ(target->lockedCover()->text(), shown);
        // The cover's accessible name stays empty and only its text carries the language.
        EXPECT_EQ(target->lockedCover()->accessibleName(), QString());
    }
}

// Where no global hotkey can exist (a Wayland session) the line names no key:
// it says how to bind `vantorel --toggle`, until the desktop's shortcuts portal
// reports a trigger. The X11 kinds: CaptionsHomeHotkeySystemTest.
TEST(CaptionsHomeTest, HotkeyLineFollowsEveryReinstall)
{
    // Clears GlobalHotkey's process-wide state so an earlier test cannot affect the line.
    GlobalHotkey::resetForTesting();
    // Saved so the end of the test can restore the variable exactly. isNull tells "unset" apart
    // from "set but empty".
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    // The process id in the file name keeps concurrent test processes from sharing a settings
    // file.
    SettingsStore settings(QDir::temp().filePath(QStringLiteral("vt-home-hotkey-%1.json").arg(QCoreApplication::applicationPid())));
    // Even in combo mode the line shows no key combination under this display setting, as the
    // check below confirms.
    settings.setValue(QStringLiteral("hotkeyMode"), QStringLiteral("combo"));
    GlobalHotkey::setSettings(&settings);
    GlobalHotkey::reinstall();
    HomePage home(signedIn(QStringLiteral("idle")));
    home.build();
    const QString bind = QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定");
    EXPECT_EQ(home.page->hotkeyLine()->text(), bind);
    EXPECT_FALSE(home.page->hotkeyLine()->text().contains(GlobalHotkey::comboDisplay()));

    // The page follows trigger changes without being rebuilt: a reported trigger replaces the bind
    // text, and clearing it brings the bind text back.
    GlobalHotkey::setPortalTrigger(QStringLiteral("Meta+Shift+C"));
    EXPECT_EQ(home.page->hotkeyLine()->text(), QStringLiteral("快捷键 Meta+Shift+C"));
    GlobalHotkey::setPortalTrigger(QString());
    EXPECT_EQ(home.page->hotkeyLine()->text(), bind);

    // Detached before `settings`, a local, goes out of scope, so GlobalHotkey is not left pointing
    // at a destroyed store.
    GlobalHotkey::setSettings(nullptr);
    GlobalHotkey::resetForTesting();
    QFile::remove(settings.filePath());
    if (wayland.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", wayland);
}

TEST(CaptionsHomeTest, EitherConsentButtonHidesTheCardForGood)
{
    // Runs once with each button. Both must hide the card; they differ only in the consent they
    // record.
    for (const bool enable : {true, false}) {
        HomePage home(signedIn(QStringLiteral("idle")));
        home.build();
        // Shows the page directly, without waiting for a locale load, because the card is visible
        // right away.
        home.page->show();
        SummaryConsentCard* card = home.page->consentCard();
        ASSERT_TRUE(card->isVisible());
        (enable ? card->enableButton() : card->declineButton())->click();
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(home.state().summaryConsent(), enable ? MeetingSummaryConsent::enabled : MeetingSummaryConsent::disabled);
        EXPECT_EQ(home.state().meetingSummariesEnabled(), enable);

        // The session object made again from the same stored settings.
        ScriptedSession again(QJsonObject{{QStringLiteral("preferences"), home.session.settings().snapshot()}});
        EXPECT_EQ(again.state().summaryConsent(), home.state().summaryConsent());
        CaptionsHome next(again.state());
        next.show();
        // A fresh page over the persisted consent never shows the card.
        EXPECT_FALSE(next.consentCard()->isVisible());
        EXPECT_EQ(again.state().meetingSummariesEnabled(), enable);
    }
}

} // namespace
