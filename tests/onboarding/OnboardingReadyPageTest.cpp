// The last first-run page: the example caption, the start hint with the
// hotkey in bold, and the try button: disabled with a way to sign in while
// signed out; once signed in, it ends the first run without the main window
// and starts captions, or shows the main window's home page when the start
// was refused.
#include "BoldRuns.h"
#include "foundation/MainSection.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingReadyPage.h"
#include "session/CaptionState.h"
#include "session/SessionTestEnvironment.h"
#include "shell/AppDelegate.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "views/HomeCaptionPreview.h"
#include "views/HomeSymbolButton.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class OnboardingReadyPageTest : public SessionTest {
protected:
    // Swaps AppDelegate's static openMainWindow hook for a counter, so a request for the main
    // window is counted here instead of acted on.
    OnboardingReadyPageTest() { AppDelegate::openMainWindow = [this] { ++mainWindowsOpened; }; }
    // Clears the hook again, because the lambda captures this and a later test would otherwise
    // call into a destroyed fixture.
    ~OnboardingReadyPageTest() override { AppDelegate::openMainWindow = nullptr; }

    void open(QJsonObject script)
    {
        // The page and the delegate are destroyed before the session is replaced, since both were
        // built on the old session's state and settings. Replacing the session would otherwise
        // leave them holding a dead CaptionState.
        page.reset();
        delegate.reset();
        // Other preferences from the script pass through. Only uiLanguage is forced to zh-Hans, so
        // every expected string in these tests is in one language.
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
        script.insert(QStringLiteral("preferences"), preferences);
        session = std::make_unique<ScriptedSession>(script);
        delegate = std::make_unique<AppDelegate>(session->state(), session->settings());
        // The finish callback records its openMain argument. It also records whether captions were
        // already running or starting at that moment, which lets a test tell whether the first run
        // ended before or after the start.
        page = std::make_unique<OnboardingReadyPage>(session->state(), [this](bool openMain) {
            finishes.append(openMain);
            startedWhenFinished = session->state().running() || session->state().starting();
        });
        page->resize(540, 420);
        // Showing the page matters: isVisible() on a child widget stays false while any ancestor
        // is hidden.
        page->show();
    }
    CaptionState& state() { return session->state(); }

    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<OnboardingReadyPage> page;
    // One entry per call of the finish callback, each holding its openMain argument; an empty list
    // means the page never finished the first run.
    QList<bool> finishes;
    // A snapshot taken inside the callback, not after the click returns.
    bool startedWhenFinished = false;
    // Incremented only through the openMain hook set in the constructor.
    int mainWindowsOpened = 0;
};

TEST_F(OnboardingReadyPageTest, SignedOutTheTryButtonRestsAndTheRowLeadsToSignIn)
{
    // An empty script leaves the session signed out, which is the state this test checks.
    open({});
    EXPECT_EQ(page->title()->text(), QStringLiteral("可以开始了"));
    EXPECT_FALSE(page->tryButton()->isEnabled());
    EXPECT_TRUE(page->warningRow()->isVisible());
    EXPECT_EQ(page->warningText()->text(), QStringLiteral("还没登录，登录后才能开始翻译。"));
    EXPECT_EQ(page->warningText()->colour().name(), VTColor::warning().name());
    EXPECT_EQ(page->signInButton()->text(), QStringLiteral("去登录"));

    // The spy counts signInRequested emissions from the sign-in button. The click on the disabled
    // try button afterwards must reach neither the spy nor the finish callback.
    QSignalSpy requested(page.get(), &OnboardingReadyPage::signInRequested);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
    // A disabled button receives no mouse clicks, so finishes has to stay empty.
    QTest::mouseClick(page->tryButton(), Qt::LeftButton);
    EXPECT_TRUE(finishes.isEmpty());

    // Signing in elsewhere enables the button and drops the row at once.
    state().setSessionToken(QStringLiteral("token"));
    // No event-loop pass happens between setSessionToken and these checks, so the button and the
    // row follow the token synchronously.
    EXPECT_TRUE(page->tryButton()->isEnabled());
    EXPECT_FALSE(page->warningRow()->isVisible());
}

TEST_F(OnboardingReadyPageTest, TryingEndsTheFirstRunThenStartsCaptionsOnce)
{
    open({{QStringLiteral("signedIn"), true}, {QStringLiteral("state"), QStringLiteral("idle")}});
    // Remembered so the test can show that a successful try leaves the main window's section where
    // it was.
    const MainSection before = state().mainSection();
    EXPECT_EQ(page->tryButton()->text(), QStringLiteral("现在就试一下（开始字幕）"));
    EXPECT_EQ(page->tryButton()->symbol(), QStringLiteral("play.fill"));
    QTest::mouseClick(page->tryButton(), Qt::LeftButton);
    // Exactly one finish, and with false, so the first run ends without the main window.
    EXPECT_EQ(finishes, QList<bool>{false});
    EXPECT_FALSE(startedWhenFinished) << "the first run ends before captions start";
    // Right after the click a start has been requested, though capture may not be running yet.
    EXPECT_TRUE(state().starting() || state().running());
    EXPECT_EQ(session->surfaces().calls.count(QStringLiteral("show")), 1);
    // Capture starts asynchronously. Waiting for running and then finding starts == 1 shows the
    // click led to a single start.
    ASSERT_TRUE(waitUntil([&] { return state().running(); }));
    EXPECT_EQ(session->capture().starts, 1);
    EXPECT_EQ(mainWindowsOpened, 0);
    EXPECT_EQ(state().mainSection(), before);
}

TEST_F(OnboardingReadyPageTest, ARefusedStartShowsTheHomePageWithItsReason)
{
    open({{QStringLiteral("signedIn"), true}, {QStringLiteral("state"), QStringLiteral("idle")}});
    // Moving away from captions first makes the switch back to MainSection::captions observable.
    state().setMainSection(MainSection::settings);
    state().setDrainingTranscription(true); // the last session is still finishing
    QTest::mouseClick(page->tryButton(), Qt::LeftButton);
    // Even a refused start finishes the first run with false. The main window then comes through
    // the AppDelegate hook instead, counted once.
    EXPECT_EQ(finishes, QList<bool>{false});
    EXPECT_FALSE(state().running() || state().starting());
    EXPECT_EQ(mainWindowsOpened, 1);
    EXPECT_EQ(state().mainSection(), MainSection::captions);
    // The refusal's reason is left in the session status for the home page to show.
    EXPECT_EQ(state().status(), QStringLiteral("上一次启动还在收尾，请稍后再试"));
}

TEST_F(OnboardingReadyPageTest, TheExampleFollowsTheTargetLanguageDisplayAndSurface)
{
    // For each case, desktop is expected true for the "window" surface and false for "island". The
    // other fields are applied as the session's target language, display and surface.
    const struct {
        QString target, display, surface;
        bool desktop;
    } cases[] = {
        {QStringLiteral("Japanese"), QStringLiteral("both"), QStringLiteral("island"), false},
        {QStringLiteral("English"), QStringLiteral("translation"), QStringLiteral("window"), true},
    };
    open({{QStringLiteral("signedIn"), true}});
    for (const auto& c : cases) {
        state().setTargetLang(c.target);
        state().setCaptionDisplay(c.display);
        state().setCaptionSurface(c.surface);
        // The content is read straight after the setters, so the preview must follow the state
        // without an event-loop pass.
        const HomeCaptionPreviewContent& shown = page->preview()->content();
        // The source sentence is fixed whatever the target. Only the translation, taken from
        // sampleTranslation for that target, changes.
        EXPECT_EQ(shown.source, QStringLiteral("Let's review the next steps together.")) << qPrintable(c.target);
        EXPECT_EQ(shown.translation, HomeCaptionPreview::sampleTranslation(c.target)) << qPrintable(c.target);
        EXPECT_EQ(shown.display, c.display);
        EXPECT_EQ(shown.desktop, c.desktop);
        EXPECT_TRUE(shown.compact);
        EXPECT_TRUE(shown.isExample);
        EXPECT_TRUE(shown.status.isEmpty());
        EXPECT_FALSE(shown.warning);
    }
}

TEST_F(OnboardingReadyPageTest, TheExampleCardIsAsWideAsThePageAllows)
{
    open({{QStringLiteral("signedIn"), true}});
    // At 540 px the card is capped at maximumCardWidth. At 360 px it fills the page less 30 px on
    // each side: 360 - 60 = 300.
    const struct {
        int pageWidth, cardWidth;
    } cases[] = {
        {540, HomeCaptionPreview::maximumCardWidth}, // centred in the 480 px column
        {360, 360 - 2 * 30},
    };
    for (const auto& c : cases) {
        page->resize(c.pageWidth, 600);
        // Lets the layout apply the resize before the card's geometry is read.
        QCoreApplication::processEvents();
        const QWidget* card = page->preview()->card();
        EXPECT_EQ(card->width(), c.cardWidth) << c.pageWidth;
        // The card's centre is mapped into page coordinates. It must be within 1 px of half the
        // page width (for example 180 at 360 px), which allows for rounding.
        const int centre = card->mapTo(page.get(), card->rect().center()).x();
        EXPECT_NEAR(centre, c.pageWidth / 2, 1) << c.pageWidth;
    }
}

TEST_F(OnboardingReadyPageTest, TheHotkeyShowsInBoldAsTyped)
{
    // The hotkeys include characters with meaning in markdown (*, _ and \). Each must come back
    // from the single bold run exactly as typed.
    const struct {
        QString hotkey, bold;
    } cases[] = {
        {QStringLiteral("双击左 Super"), QStringLiteral("双击左 Super")},
        {QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Ctrl+Alt+K")},
        {QStringLiteral("Ctrl+*"), QStringLiteral("Ctrl+*")},
        {QStringLiteral("Super+_"), QStringLiteral("Super+_")},
        {QStringLiteral("Alt+\\"), QStringLiteral("Alt+\\")},
        // No global hotkey in this session: the command to bind instead.
        {QString(), QStringLiteral("vantorel --toggle")},
    };
    for (const auto& c : cases) {
        const QString markdown = OnboardingReadyPage::startHintMarkdown(c.hotkey);
        // boldRuns must return exactly one run, so the hotkey text is neither split nor left
        // unbolded.
        EXPECT_EQ(boldRuns(markdown), QStringList{c.bold}) << qPrintable(markdown);
        // Whatever the hotkey, the hint keeps the same fixed opening before the bold part.
        EXPECT_TRUE(markdown.startsWith(QStringLiteral("开会时：点托盘里的 Vantorel 图标 → 开始字幕，或者")));
    }
}

} // namespace
