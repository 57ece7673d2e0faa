// The languages page over a scripted session: its five children, the meeting
// locale rows and what they read out, adding and removing languages with and
// without automatic downloads, the picker locks per session state, the
// bindings of the pickers and the load that runs at every show.
#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/home/TargetLanguagePicker.h"
#include "mainwindow/languages/LanguageRelaunchPrompt.h"
#include "mainwindow/languages/LanguagesRules.h"
#include "mainwindow/languages/LanguagesView.h"
#include "mainwindow/languages/MeetingLocaleRow.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "surfaces/controls/CaptionSizeLevelPicker.h"
#include "views/ModelDownloadProgress.h"

#include <QAccessible>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Test fixture: a LanguagesView over a scripted session that is signed in and whose preferences
// set the UI language to zh-Hans. Tests fill models() and state() before build(), so the page
// starts from that setup.
struct Page {
    Page()
        : session(QJsonObject{{QStringLiteral("preferences"),
                               QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
                              {QStringLiteral("signedIn"), true}})
    {
    }
    void build()
    {
        page = std::make_unique<LanguagesView>(session.state());
        page->resize(704, 900);
    }
    // Every show starts a load. completedLoads is sampled before show(), so the wait ends only
    // when this show's load has finished and not on an earlier count.
    void showAndLoad()
    {
        const int before = page->completedLoads();
        page->show();
        ASSERT_TRUE(waitUntil([&] { return page->completedLoads() > before; }));
    }
    CaptionState& state() { return session.state(); }
    FakeSpeechModels& models() { return session.models(); }

    // Lists the add menu's locales from each action's data. An action without data, such as a note
    // or a retry, shows up here as an empty string.
    QStringList menuLocales() const
    {
        QStringList ids;
        for (QAction* action : page->addMenu()->actions())
            ids.append(action->data().toString());
        return ids;
    }
    // Triggers the add-menu action carrying identifier. A locale that is not offered records a
    // non-fatal failure and returns, so the test goes on.
    void add(const QString& identifier)
    {
        for (QAction* action : page->addMenu()->actions()) {
            if (action->data().toString() == identifier) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "not in the add menu: " << identifier.toStdString();
    }
    // Finds the row for identifier among the page's locale rows. Returns nullptr once the row has
    // been removed, or if the locale was never listed.
    MeetingLocaleRow* row(const QString& identifier) const
    {
        for (MeetingLocaleRow* row : page->localeRows()) {
            if (row->identifier() == identifier)
                return row;
        }
        return nullptr;
    }

    ScriptedSession session;
    std::unique_ptr<LanguagesView> page;
};

QString accessibleText(QWidget* widget, QAccessible::Text text)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(text) : QStringLiteral("<none>");
}

// The fake models list lower-case keys, which the page shows as identifiers such as de_DE. The
// five form children must lie strictly top to bottom: each y must be greater than the last,
// starting from -1.
TEST(LanguagesViewTest, FiveChildrenInOrderAndTheSupportedLocalesByName)
{
    Page p;
    p.models().supported = {QStringLiteral("en_us"), QStringLiteral("ja_jp"), QStringLiteral("de_de")};
    p.build();
    p.showAndLoad();

    const QList<QWidget*> children = p.page->formChildren();
    ASSERT_EQ(children.size(), 5);
    int lastY = -1;
    for (QWidget* child : children) {
        ASSERT_NE(child, nullptr);
        const int y = child->mapTo(p.page.get(), QPoint()).y();
        EXPECT_GT(y, lastY);
        lastY = y;
    }
    // No meeting locale is listed yet, so the empty-state text is visible.
    EXPECT_TRUE(p.page->emptyText()->isVisible());
    EXPECT_EQ(p.page->emptyText()->text(), QStringLiteral("还没选。开始字幕时会按需下载当前会议语言的模型。"));

    // 德语 < 日语 < 英语 by code point, not the identifiers' order.
    EXPECT_EQ(p.page->sourceLocales(),
              (QStringList{QStringLiteral("de_DE"), QStringLiteral("ja_JP"), QStringLiteral("en_US")}));
    // The meeting picker offers the three supported locales in name order. None is installed, so
    // each carries the " · 需下载" suffix, and the current choice is en_US.
    QComboBox* meeting = p.page->meetingPicker();
    ASSERT_EQ(meeting->count(), 3);
    EXPECT_EQ(meeting->itemText(0), localeName(QStringLiteral("de_DE")) + QStringLiteral(" · 需下载"));
    EXPECT_EQ(meeting->currentData().toString(), QStringLiteral("en_US"));

    // The picker has one entry per UI language, each under its native name, with the session's
    // zh-Hans preference selected.
    QComboBox* ui = p.page->uiLanguagePicker();
    ASSERT_EQ(ui->count(), UILang::all().size());
    EXPECT_EQ(ui->itemText(0), UILang::all().first().native);
    EXPECT_EQ(ui->currentData().toString(), QStringLiteral("zh-Hans"));
}

// Four listed locales cover each state: en_US installed through the en_us key, ja_JP downloading
// at 0.42, ko_KR at progress 1.0 but not installed, and de_DE with nothing known.
TEST(LanguagesViewTest, RowsShowTheModelStateOfEachMeetingLocale)
{
    Page p;
    p.models().installed = {QStringLiteral("en_us")};
    p.state().setMeetingLocales({QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("ko_KR"),
                                 QStringLiteral("de_DE")});
    p.state().setModelProgressEntry(QStringLiteral("ja_JP"), 0.42);
    p.state().setModelProgressEntry(QStringLiteral("ko_KR"), 1.0);
    p.build();
    p.showAndLoad();

    EXPECT_FALSE(p.page->emptyText()->isVisible());
    ASSERT_EQ(p.page->localeRows().size(), 4);
    const struct {
        QString id;
        bool mark, bar, needsText;
        QString value;
    } cases[] = {
        {QStringLiteral("en_US"), true, false, false, QStringLiteral("已安装")},
        {QStringLiteral("ja_JP"), false, true, false, QStringLiteral("下载中 42%")},
        {QStringLiteral("ko_KR"), false, false, true, QStringLiteral("下载中 100%")},
        {QStringLiteral("de_DE"), false, false, true, QStringLiteral("需下载")},
    };
    // For ko_KR the row hides the bar and shows the needs-download text, while its read-out value
    // still says 100%. Each status exposes the locale name and a value but no accessible children,
    // and each remove button is named after its locale.
    for (const auto& c : cases) {
        MeetingLocaleRow* row = p.row(c.id);
        ASSERT_NE(row, nullptr) << c.id.toStdString();
        MeetingLocaleStatus* status = row->status();
        EXPECT_EQ(status->installedMark()->isVisible(), c.mark) << c.id.toStdString();
        EXPECT_EQ(status->progressBar()->isVisible(), c.bar) << c.id.toStdString();
        EXPECT_EQ(status->needsDownloadText()->isVisible(), c.needsText) << c.id.toStdString();
        EXPECT_EQ(accessibleText(status, QAccessible::Name), localeName(c.id)) << c.id.toStdString();
        EXPECT_EQ(accessibleText(status, QAccessible::Value), c.value) << c.id.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->childCount(), 0) << c.id.toStdString();
        EXPECT_EQ(row->removeButton()->accessibleName(), QStringLiteral("删除 ") + localeName(c.id));
    }
    EXPECT_EQ(p.row(QStringLiteral("en_US"))->status()->installedMark()->accessibleName(),
              QStringLiteral("模型已安装"));
    EXPECT_DOUBLE_EQ(p.row(QStringLiteral("ja_JP"))->status()->progressBar()->progress(), 0.42);

    // The session's progress moves the bar; the finished model shows the mark.
    p.state().setModelProgressEntry(QStringLiteral("ja_JP"), 0.8);
    EXPECT_DOUBLE_EQ(p.row(QStringLiteral("ja_JP"))->status()->progressBar()->progress(), 0.8);
    p.state().removeModelProgressEntry(QStringLiteral("ja_JP"));
    // The installed set holds model keys, so ja_JP becomes installed through ja_jp and its row
    // switches to the mark.
    p.state().setInstalledModelLocales({QStringLiteral("en_us"), QStringLiteral("ja_jp")});
    EXPECT_TRUE(p.row(QStringLiteral("ja_JP"))->status()->installedMark()->isVisible());
}

TEST(LanguagesViewTest, AddingDownloadsOnlyWhileTheSwitchIsOn)
{
    Page p;
    p.models().supported = {QStringLiteral("de_de"), QStringLiteral("ja_jp")};
    p.build();
    p.showAndLoad();
    // The download switch starts on, and one click turns the session's autoDownloadModels off.
    ASSERT_TRUE(p.page->downloadSwitch()->isChecked());
    QTest::mouseClick(p.page->downloadSwitch(), Qt::LeftButton);
    ASSERT_FALSE(p.state().autoDownloadModels());

    // With the switch off, adding ja_JP only lists the locale: no install call, no progress entry,
    // and the row reads needs-download.
    p.add(QStringLiteral("ja_JP"));
    EXPECT_EQ(p.state().meetingLocales(), QStringList{QStringLiteral("ja_JP")});
    EXPECT_TRUE(p.models().installCalls.isEmpty());
    EXPECT_TRUE(p.state().modelProgress().isEmpty());
    ASSERT_NE(p.row(QStringLiteral("ja_JP")), nullptr);
    EXPECT_TRUE(p.row(QStringLiteral("ja_JP"))->status()->needsDownloadText()->isVisible());

    // Turning the switch back on asks for the model of the already listed ja_JP. The fake holds
    // the install as waiting until progress() and finish() drive it, so the bar first shows 0.5
    // and then the row shows the mark.
    QTest::mouseClick(p.page->downloadSwitch(), Qt::LeftButton);
    ASSERT_TRUE(p.state().autoDownloadModels());
    ASSERT_TRUE(waitUntil([&] { return p.models().waiting() == 1; }));
    EXPECT_EQ(p.models().installCalls, QStringList{QStringLiteral("ja_JP")});
    p.models().progress(0.5);
    {
        ModelDownloadProgress* bar = p.row(QStringLiteral("ja_JP"))->status()->progressBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_DOUBLE_EQ(bar->progress(), 0.5);
    }
    p.models().finish();
    ASSERT_TRUE(waitUntil([&] { return p.row(QStringLiteral("ja_JP"))->status()->installedMark()->isVisible(); }));

    // With the switch on, adding asks for the new language's model at once.
    p.add(QStringLiteral("de_DE"));
    ASSERT_TRUE(waitUntil([&] { return p.models().installCalls.size() == 2; }));
    EXPECT_EQ(p.models().installCalls.last(), QStringLiteral("de_DE"));
    // Finishes the held de_DE install as well.
    p.models().finish();
}

// The catalogue host cannot be reached: the add menu still opens, says why
// only installed languages are offered and offers "重试"; the installed
// languages stay usable; a retry that reaches the catalogue offers the rest.
TEST(LanguagesViewTest, AnUnreachableCatalogueIsSaidInTheAddMenuWithARetry)
{
    Page p;
    p.models().installed = {QStringLiteral("en_us"), QStringLiteral("fr_fr")};
    p.models().supported = {QStringLiteral("de_de"), QStringLiteral("ja_jp")};
    // Two installed models, two supported ones, and a catalogue that the fake reports as
    // unreachable.
    p.models().catalogueReachable = false;
    p.build();
    p.showAndLoad();
    EXPECT_TRUE(p.page->catalogueUnavailable());
    // Collects the menu entries as text, skipping separators and marking disabled ones, so order
    // and enablement are compared in one list.
    const auto menuTexts = [&p] {
        QStringList texts;
        for (QAction* action : p.page->addMenu()->actions()) {
            if (!action->isSeparator())
                texts.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        return texts;
    };
    const QStringList installedNames = LanguagesRules::sortedByName(
        {QStringLiteral("en_US"), QStringLiteral("fr_FR")}, [](const QString& id) { return localeName(id); });
    // Only the installed locales are offered, in name order, followed by the disabled note and the
    // retry action. de_DE and ja_JP from the unreachable catalogue are absent.
    EXPECT_EQ(menuTexts(), (QStringList{localeName(installedNames[0]), localeName(installedNames[1]),
                                        QStringLiteral("无法访问语言模型目录，只能添加已安装的语言 (disabled)"),
                                        QStringLiteral("重试")}));
    // Installed ones can still be added and chosen.
    p.add(QStringLiteral("fr_FR"));
    EXPECT_EQ(p.state().meetingLocales(), QStringList{QStringLiteral("fr_FR")});
    EXPECT_GE(p.page->meetingPicker()->findData(QStringLiteral("fr_FR")), 0);

    // With fr_FR listed, only en_US, the note and the retry remain.
    EXPECT_EQ(menuTexts().size(), 3) << "the added one is no longer offered";
    // The retry action is found by its object name. With the catalogue reachable again, triggering
    // it starts a new load, and the wait ends when completedLoads passes before.
    QAction* retry = p.page->addMenu()->findChild<QAction*>(QStringLiteral("vt-languages-catalogue-retry"));
    ASSERT_NE(retry, nullptr);
    p.models().catalogueReachable = true;
    const int before = p.page->completedLoads();
    retry->trigger();
    ASSERT_TRUE(waitUntil([&] { return p.page->completedLoads() > before; }));
    EXPECT_FALSE(p.page->catalogueUnavailable());
    EXPECT_TRUE(p.menuLocales().contains(QStringLiteral("ja_JP")));
    // An empty string would come from an action without data, that is, the note or the retry.
    EXPECT_FALSE(p.menuLocales().contains(QString())) << "no note and no retry once it is reached";
}

TEST(LanguagesViewTest, TheAddMenuNeverOffersAListedLocaleAndARemovedOneComesBack)
{
    Page p;
    p.models().supported = {QStringLiteral("de_de"), QStringLiteral("en_us"), QStringLiteral("ja_jp")};
    // en_US is already listed, so the menu never offers it.
    p.state().setMeetingLocales({QStringLiteral("en_US")});
    p.build();
    EXPECT_TRUE(p.menuLocales().isEmpty()); // nothing supported is known before the load
    p.showAndLoad();
    // After the load, de_DE and ja_JP are offered in name order, and de_DE's action is titled with
    // its locale name.
    EXPECT_EQ(p.menuLocales(), (QStringList{QStringLiteral("de_DE"), QStringLiteral("ja_JP")}));
    EXPECT_EQ(p.page->addMenu()->actions().first()->text(), localeName(QStringLiteral("de_DE")));

    p.add(QStringLiteral("de_DE"));
    // Adding appends to the session's meeting locales and drops the locale from the menu.
    EXPECT_EQ(p.state().meetingLocales(), (QStringList{QStringLiteral("en_US"), QStringLiteral("de_DE")}));
    EXPECT_EQ(p.menuLocales(), QStringList{QStringLiteral("ja_JP")});

    MeetingLocaleRow* row = p.row(QStringLiteral("de_DE"));
    ASSERT_NE(row, nullptr);
    // Removing through the row's button takes the locale out of the session, deletes its row, puts
    // de_DE back in its sorted place in the menu and releases its model. The release is awaited
    // because it may land later.
    QTest::mouseClick(row->removeButton(), Qt::LeftButton);
    EXPECT_EQ(p.state().meetingLocales(), QStringList{QStringLiteral("en_US")});
    EXPECT_EQ(p.menuLocales(), (QStringList{QStringLiteral("de_DE"), QStringLiteral("ja_JP")}));
    EXPECT_EQ(p.row(QStringLiteral("de_DE")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return p.models().releaseCalls == QStringList{QStringLiteral("de_DE")}; }));
}

TEST(LanguagesViewTest, PickerLocksPerSessionState)
{
    const struct {
        const char* name;
        std::function<void(CaptionState&)> enter;
        bool meetingEnabled, targetLocked;
    } cases[] = {
        {"idle", {}, true, false},
        {"running", [](CaptionState& s) { s.setRunning(true); }, true, true},
        {"switching live",
         [](CaptionState& s) {
             s.setRunning(true);
             s.setSwitchingMeetingLanguage(true);
         },
         false, true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh page with one meeting locale, so a row and its remove button
        // exist. The state is entered after build(), so the checks show the page following session
        // changes, not only its initial state.
        Page p;
        p.state().setMeetingLocales({QStringLiteral("en_US")});
        p.build();
        if (c.enter)
            c.enter(p.state()); // after building: the page follows the change
        // Only switching the meeting language live disables the meeting picker; running alone
        // locks just the target picker.
        EXPECT_EQ(p.page->meetingPicker()->isEnabled(), c.meetingEnabled) << c.name;
        EXPECT_EQ(p.page->targetPicker()->isLocked(), c.targetLocked) << c.name;
        // Nothing else on the page is locked.
        for (QWidget* other : {static_cast<QWidget*>(p.page->uiLanguagePicker()),
                               static_cast<QWidget*>(p.page->downloadSwitch()),
                               static_cast<QWidget*>(p.page->addButton()),
                               static_cast<QWidget*>(p.page->fontSizePicker()),
                               static_cast<QWidget*>(p.page->localeRows().first()->removeButton())})
            EXPECT_TRUE(other->isEnabled()) << c.name << " " << other->metaObject()->className();
    }
}

TEST(LanguagesViewTest, PickersWriteAndFollowTheSession)
{
    Page p;
    p.models().supported = {QStringLiteral("en_us"), QStringLiteral("ja_jp")};
    p.build();
    p.showAndLoad();

    QComboBox* meeting = p.page->meetingPicker();
    // Pickers are driven by emitting activated with the index of the wanted data, which writes
    // localeID and targetLang into the session. The later setTargetLang then shows the target
    // picker following the session.
    Q_EMIT meeting->activated(meeting->findData(QStringLiteral("ja_JP")));
    EXPECT_EQ(p.state().localeID(), QStringLiteral("ja_JP"));

    QComboBox* target = p.page->targetPicker()->comboBox();
    Q_EMIT target->activated(target->findData(QStringLiteral("Japanese")));
    EXPECT_EQ(p.state().targetLang(), QStringLiteral("Japanese"));
    p.state().setTargetLang(QStringLiteral("Korean"));
    EXPECT_EQ(p.page->targetPicker()->targetLanguage(), QStringLiteral("Korean"));

    // The font-size picker follows the session's level. With three options, "large" reads out as 大
    // on the last form child.
    p.state().setCaptionFontLevel(QStringLiteral("large"));
    EXPECT_EQ(p.page->fontSizePicker()->level(), QStringLiteral("large"));
    EXPECT_EQ(p.page->fontSizePicker()->options().size(), 3);
    EXPECT_EQ(accessibleText(p.page->formChildren().last(), QAccessible::Value), QStringLiteral("大"));
}

TEST(LanguagesViewTest, ChoosingAUiLanguageRedrawsThePageInIt)
{
    Page p;
    p.build();
    p.showAndLoad();
    QComboBox* ui = p.page->uiLanguagePicker();
    // Activating "en" writes uiLanguage at once. The page is rebuilt once processEvents runs, so
    // the picker pointer changes and the new widgets carry English text from L10n::tr.
    Q_EMIT ui->activated(ui->findData(QStringLiteral("en")));
    EXPECT_EQ(p.state().uiLanguage(), QStringLiteral("en"));
    QCoreApplication::processEvents();
    EXPECT_NE(p.page->uiLanguagePicker(), ui);
    EXPECT_EQ(p.page->uiLanguagePicker()->currentData().toString(), QStringLiteral("en"));
    const QString english = L10n::tr(QStringLiteral("添加会议语言"));
    EXPECT_NE(english, QStringLiteral("添加会议语言"));
    EXPECT_EQ(p.page->addButton()->accessibleName(), english);
    // The one relaunch prompt outlives the redraw.
    EXPECT_EQ(p.page->findChildren<LanguageRelaunchPrompt*>().size(), 1);
    EXPECT_EQ(p.page->findChildren<LanguageRelaunchPrompt*>().constFirst(), p.page->relaunchPrompt());
    // Setting the session back to zh-Hans makes L10n::tr return the Chinese source again, as the
    // next line checks, so later tests in the process start in Chinese.
    p.state().setUiLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(L10n::tr(QStringLiteral("添加会议语言")), QStringLiteral("添加会议语言"));
}

TEST(LanguagesViewTest, ALoadLandsOnlyOnTheCurrentShowOfALivePage)
{
    Page p;
    p.models().supported = {QStringLiteral("ja_jp")};
    p.models().installed = {QStringLiteral("en_us")};
    // holdSupported keeps every supported-list request pending until releaseSupported answers them
    // in order. Showing, hiding and showing again leaves two held requests, one per show.
    p.models().holdSupported = true;
    p.build();
    p.page->show();
    // The installed set is read first, before the supported list answers.
    EXPECT_EQ(p.state().installedModelLocales(), QSet<QString>{QStringLiteral("en_us")});
    p.page->hide();
    p.page->show();
    ASSERT_EQ(p.models().heldSupported(), 2);

    p.models().releaseSupported(); // the first show's answer: stale
    // That first answer belongs to the earlier show and is dropped: no load completes and the
    // meeting picker keeps its two fixed choices.
    EXPECT_EQ(p.page->completedLoads(), 0);
    EXPECT_TRUE(p.page->sourceLocales().isEmpty());
    EXPECT_EQ(p.page->meetingPicker()->count(), 2); // the two fixed choices meanwhile
    p.models().releaseSupported();
    EXPECT_EQ(p.page->completedLoads(), 1);
    // The current show's answer lands. The source list joins the supported ja_jp with the
    // installed en_us, in name order, 日语 before 英语.
    EXPECT_EQ(p.page->sourceLocales(), (QStringList{QStringLiteral("ja_JP"), QStringLiteral("en_US")}));

    // A page gone before its load ends gets nothing, and nothing breaks.
    auto gone = std::make_unique<LanguagesView>(p.state());
    // A second page on the same session holds one request. It is destroyed before the answer, and
    // releasing that answer leaves the live page's count at 1.
    gone->show();
    ASSERT_EQ(p.models().heldSupported(), 1);
    gone.reset();
    p.models().releaseSupported();
    EXPECT_EQ(p.page->completedLoads(), 1);
}

} // namespace
