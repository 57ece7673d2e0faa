// The first-run meeting-languages page on a scripted session: the first
// visit's defaults, what the grid lists, choosing and unchoosing, and a
// running session following the choice.
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "onboarding/MeetingLanguagesPage.h"
#include "onboarding/MeetingLocaleTile.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The outer object is formed as {"preferences": preferences + extra}. extra is raw JSON text that
// must start with a comma to add top-level keys beside "preferences".
std::unique_ptr<ScriptedSession> sessionWith(const QByteArray& preferences, const QByteArray& extra = "")
{
    return std::make_unique<ScriptedSession>(
        QJsonDocument::fromJson("{\"preferences\": " + preferences + extra + "}").object());
}

// Shows the page and lets its load end.
void display(MeetingLanguagesPage& page)
{
    // Waits for isLoaded(), then runs one processEvents pass so that updates queued when loading
    // ended reach the widgets before the test reads them.
    page.resize(540, 600);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.isLoaded(); }));
    QCoreApplication::processEvents();
}

// Tests read the texts as written; a test that switches the language puts it back.
struct MeetingLanguageGuard {
    // The destructor runs even when an assertion ends the test early, so each later test starts
    // with zh-Hans texts.
    ~MeetingLanguageGuard() { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST(MeetingLanguagesPageTest, AFirstVisitChoosesEnglishAndTheInterfaceLanguageWhereSupported)
{
    MeetingLanguageGuard guard;
    // supported holds lowercase model keys such as "ja_jp". chosen holds the expected locale IDs
    // with an uppercase region, such as "ja_JP".
    struct Case {
        const char* ui;
        QStringList supported; // model keys offered, none installed
        QStringList chosen;
    };
    // With ui "ja", both en_US and ja_JP are chosen. With ui "en", English is chosen once, not
    // twice. With nothing supported, nothing is chosen.
    const Case cases[] = {
        {"ja", {QStringLiteral("en_us"), QStringLiteral("ja_jp")}, {QStringLiteral("en_US"), QStringLiteral("ja_JP")}},
        {"en", {QStringLiteral("en_us"), QStringLiteral("ja_jp")}, {QStringLiteral("en_US")}},
        {"ja", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ui);
        // meetingLocales starts empty, marking a first visit. localeID starts as "zh_CN" so the
        // test can see whether it is replaced.
        auto session = sessionWith(QByteArray(R"({"uiLanguage": ")") + c.ui +
                                   R"(", "meetingLocales": [], "autoDownloadModels": true, "localeID": "zh_CN"})");
        session->models().supported = c.supported;
        const QString localeBefore = session->state().localeID();
        MeetingLanguagesPage page(session->state());
        display(page);
        EXPECT_EQ(session->state().meetingLocales(), c.chosen);
        if (c.chosen.isEmpty()) {
            // With no models known, the grid falls back to commonLocales(), and the show-all
            // button and summary stay hidden.
            EXPECT_EQ(page.listedLocales(), MeetingLanguagesPage::commonLocales()) << "all ten while none are known";
            EXPECT_TRUE(page.showAllButton()->isHidden());
            EXPECT_TRUE(page.summaryLabel()->isHidden());
            EXPECT_EQ(session->state().localeID(), localeBefore);
        } else {
            // When anything is chosen, localeID becomes en_US, the first chosen locale, replacing
            // zh_CN.
            EXPECT_EQ(session->state().localeID(), QStringLiteral("en_US"));
            EXPECT_EQ(page.summaryLabel()->text(), L10n::tr(QStringLiteral("默认会议语言：%@"), {localeName("en_US")}));
            EXPECT_TRUE(page.tile(QStringLiteral("en_US"))->isSelected());
            EXPECT_FALSE(page.tile(QStringLiteral("en_US"))->isInstalled());
            EXPECT_EQ(page.tile(QStringLiteral("en_US"))->modelText(), L10n::tr(QStringLiteral("需下载")));
            // autoDownloadModels is true in this setup, so every chosen locale gets a
            // modelProgress entry.
            for (const QString& id : c.chosen)
                EXPECT_TRUE(session->state().modelProgress().contains(id)) << "the chosen models are queued: " << id.toStdString();
        }
    }
}

// The catalogue host cannot be reached on a first visit: the page lists the
// installed language, says why the list is short, and "重试" brings the rest
// once the catalogue answers; the installed language is chosen meanwhile.
TEST(MeetingLanguagesPageTest, AnUnreachableCatalogueIsSaidOnThePageWithARetry)
{
    // One model is installed and two others are offered, but the catalogue cannot be reached. Only
    // the installed en_US can be listed.
    auto session = sessionWith(R"({"uiLanguage": "zh-Hans", "meetingLocales": [], "autoDownloadModels": true})");
    session->models().installed = {QStringLiteral("en_us")};
    session->models().supported = {QStringLiteral("ja_jp"), QStringLiteral("zh_cn")};
    session->models().catalogueReachable = false;
    MeetingLanguagesPage page(session->state());
    display(page);
    EXPECT_EQ(page.listedLocales(), QStringList{QStringLiteral("en_US")});
    EXPECT_EQ(session->state().meetingLocales(), QStringList{QStringLiteral("en_US")});
    ASSERT_TRUE(page.catalogueRow()->isVisible());
    EXPECT_EQ(page.catalogueNote()->text(),
              QStringLiteral("无法访问语言模型目录，这里只列出已安装的语言。检查网络后重试。"));
    EXPECT_EQ(page.retryButton()->text(), QStringLiteral("重试"));

    // Still unreachable: nothing changes but the attempt.
    page.retryButton()->click();
    // Retrying runs a fresh load, so the test waits for isLoaded() again before reading the row.
    ASSERT_TRUE(waitUntil([&] { return page.isLoaded(); }));
    EXPECT_TRUE(page.catalogueRow()->isVisible());

    // Once the catalogue answers, a retry hides the note row and adds the offered locales, for
    // example ja_JP. The earlier choice is not reset.
    session->models().catalogueReachable = true;
    page.retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page.isLoaded(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.catalogueRow()->isVisible());
    EXPECT_TRUE(page.listedLocales().contains(QStringLiteral("ja_JP")));
    EXPECT_EQ(session->state().meetingLocales(), QStringList{QStringLiteral("en_US")}) << "the choice stays";
}

TEST(MeetingLanguagesPageTest, ChoosingAndUnchoosingMoveTheMeetingLanguageAndItsDownloads)
{
    // Two locales start chosen with en_US as the meeting language. Automatic downloads are off,
    // which is why no install calls are expected below.
    auto session = sessionWith(
        R"({"uiLanguage": "zh-Hans", "meetingLocales": ["en_US", "ja_JP"], "localeID": "en_US", "autoDownloadModels": false})");
    session->models().installed = {QStringLiteral("en_us"), QStringLiteral("ja_jp"), QStringLiteral("fr_ca")};
    CaptionState& state = session->state();
    MeetingLanguagesPage page(state);
    display(page);
    // supported() maps the installed keys to locale IDs in sorted order. The common view leaves
    // out fr_CA, while the show-all button counts all 3.
    EXPECT_EQ(page.supported(), (QStringList{QStringLiteral("en_US"), QStringLiteral("fr_CA"), QStringLiteral("ja_JP")}));
    EXPECT_EQ(page.listedLocales(), (QStringList{QStringLiteral("en_US"), QStringLiteral("ja_JP")}));
    EXPECT_EQ(page.showAllButton()->text(), QStringLiteral("显示全部 3 种"));
    EXPECT_EQ(page.downloadNote()->text(), QStringLiteral("稍后下载：开始字幕时再按需下载当前会议语言的模型。"));
    EXPECT_EQ(page.downloadSwitch()->objectName(), QStringLiteral("vt-onboarding-download-models"));

    // A progress entry is planted first so the test can show that unchoosing en_US removes it.
    state.setModelProgressEntry(QStringLiteral("en_US"), 0.4);
    // Unchoosing the current meeting language moves localeID to the next chosen locale, ja_JP.
    QTest::mouseClick(page.tile(QStringLiteral("en_US")), Qt::LeftButton);
    EXPECT_EQ(state.meetingLocales(), QStringList{QStringLiteral("ja_JP")});
    EXPECT_EQ(state.localeID(), QStringLiteral("ja_JP")) << "the next one is the meeting language";
    EXPECT_FALSE(state.modelProgress().contains(QStringLiteral("en_US"))) << "its progress is dropped";
    EXPECT_TRUE(session->models().releaseCalls.isEmpty()) << "no model is released";

    // Unchoosing the last locale empties the list but leaves localeID as it was.
    QTest::mouseClick(page.tile(QStringLiteral("ja_JP")), Qt::LeftButton);
    EXPECT_TRUE(state.meetingLocales().isEmpty());
    EXPECT_EQ(state.localeID(), QStringLiteral("ja_JP")) << "kept when none is left";
    EXPECT_TRUE(page.summaryLabel()->isHidden());

    // A locale chosen among all of them stays listed in the common view.
    page.setShowAll(true);
    EXPECT_EQ(page.showAllButton()->text(), QStringLiteral("只看常用"));
    // Choosing fr_CA while nothing else is chosen makes it the meeting language. It then stays
    // listed, last, in the common view.
    QTest::mouseClick(page.tile(QStringLiteral("fr_CA")), Qt::LeftButton);
    page.setShowAll(false);
    EXPECT_EQ(page.listedLocales().last(), QStringLiteral("fr_CA"));
    EXPECT_TRUE(page.tile(QStringLiteral("fr_CA"))->isSelected());
    EXPECT_EQ(state.localeID(), QStringLiteral("fr_CA"));
    EXPECT_TRUE(session->models().installCalls.isEmpty()) << "automatic downloads are off";
}

TEST(MeetingLanguagesPageTest, WithARunningSessionATileSwitchesTheEngineLive)
{
    // extra adds the top-level keys "signedIn" and "state", so the session is already running when
    // the page loads.
    auto session = sessionWith(R"({"uiLanguage": "zh-Hans", "meetingLocales": ["en_US"], "localeID": "en_US"})",
                               R"(, "signedIn": true, "state": "running")");
    session->models().installed = {QStringLiteral("en_us"), QStringLiteral("ja_jp")};
    MeetingLanguagesPage page(session->state());
    display(page);
    ASSERT_TRUE(session->state().running());
    // en_US is unchosen first, so ja_JP becomes the only chosen locale and therefore the meeting
    // language.
    QTest::mouseClick(page.tile(QStringLiteral("en_US")), Qt::LeftButton);
    QTest::mouseClick(page.tile(QStringLiteral("ja_JP")), Qt::LeftButton);
    EXPECT_EQ(session->state().localeID(), QStringLiteral("ja_JP"));
    // The engine restarts asynchronously, so the test polls startedLocales instead of checking it
    // once.
    EXPECT_TRUE(waitUntil([&] { return session->transcriber().startedLocales.contains(QStringLiteral("ja_JP")); }))
        << "the engine restarts on the new meeting language";
}

} // namespace
