// The first-run window and its pager: one window however often it is shown,
// the bar on every page signed in and out, the sign-in page's skip following
// the session token, pages built afresh or kept, the ready page's buttons,
// finishing and closing.
#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/LanguagePage.h"
#include "onboarding/OnboardingReadyPage.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWelcome.h"
#include "onboarding/PermissionDropHelper.h"
#include "platform/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"
#include "support/OnboardingWindows.h"
#include "onboarding/ProbeGate.h"
#include "views/HomeSymbolButton.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so TempHome exists before and outlives every other
// member, and clock exists before hints uses it. The constructor body resets the standard settings
// store. It also sends the controller's permission lookups to FakeSystem with the drop helper and
// replaces the main-window hook with a counter. The destructor undoes the hook and the reset.
class OnboardingControllerTest : public ::testing::Test {
protected:
    OnboardingControllerTest()
    {
        SettingsStore::resetStandardForTesting();
        controller.setPermissionServices([this] { return system.services(&hints); });
        // AppDelegate::openMainWindow is a static hook. It is cleared in the destructor so that no
        // later test calls a lambda bound to a destroyed fixture.
        AppDelegate::openMainWindow = [this] { ++opened; };
    }
    ~OnboardingControllerTest() override
    {
        AppDelegate::openMainWindow = nullptr;
        SettingsStore::resetStandardForTesting();
    }

    OnboardingView* view() const { return onboarding_windows::view(controller); }
    static int onboardingWindows() { return onboarding_windows::count(); }
    // The one trailing button the bar shows, by name.
    static QString trailing(const OnboardingView& v)
    {
        QStringList shown;
        if (!v.nextButton()->isHidden())
            shown << v.nextButton()->objectName();
        if (!v.skipButton()->isHidden())
            shown << v.skipButton()->objectName();
        if (!v.finishButton()->isHidden())
            shown << v.finishButton()->objectName();
        return shown.join(QLatin1Char('+'));
    }
    // Returns nullopt when the key was never written, so a test can tell "not stored" apart from
    // false.
    static std::optional<bool> onboarded() { return SettingsStore::standard().boolean(QStringLiteral("onboarded")); }

    TempHome home;
    ScriptedSession session{QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans"}})").object()};
    FakeClock clock;
    PermissionDropHelper hints{clock};
    FakeSystem system;
    AppDelegate delegate{session.state(), SettingsStore::standard()};
    OnboardingController controller{&session.state()};
    int opened = 0;
};

} // namespace

TEST_F(OnboardingControllerTest, FirstShowBuildsOneCentredFixedWindowOnTheWelcomePage)
{
    // No window exists before the first show(); it is built on demand.
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("欢迎使用 Vantorel"));
    // Equal minimum and maximum sizes make the window fixed at 540 by 460.
    EXPECT_EQ(window->minimumSize(), QSize(540, 460));
    EXPECT_EQ(window->maximumSize(), QSize(540, 460));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Centred to within the frame the platform draws around it.
    const QPoint offCentre = window->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4);

    OnboardingView* v = view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->page(), 0);
    // The counter reads page + 1 over the six pages, so page 0 shows "1 / 6".
    EXPECT_EQ(v->counterLabel()->text(), QStringLiteral("1 / 6"));
    EXPECT_TRUE(v->previousButton()->isHidden());
    EXPECT_EQ(trailing(*v), OnboardingView::nextName);
    EXPECT_EQ(v->nextButton()->text(), QStringLiteral("下一步"));
    EXPECT_EQ(v->currentPage()->objectName(), QStringLiteral("vt-page-onboarding-0"));
    auto* welcome = qobject_cast<OnboardingWelcome*>(v->currentPage()->content());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->privacyLabel()->text().endsWith(QStringLiteral("会议记录与总结只存在这台电脑上。")));

    // A second show fronts the same window with the same pager.
    v->setPage(2);
    // show() does not reset the pager, so the page stays 2.
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(view(), v);
    EXPECT_EQ(v->page(), 2);
    EXPECT_EQ(onboardingWindows(), 1);
}

TEST_F(OnboardingControllerTest, TheBarFollowsAChangeOfUiLanguage)
{
    controller.show();
    OnboardingView* v = view();
    ASSERT_NE(v, nullptr);
    v->setPage(1);
    // After the language change, processEvents lets the change reach the bar before the button
    // texts are read.
    session.state().setUiLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->nextButton()->text(), L10n::tr(QStringLiteral("下一步")));
    EXPECT_EQ(v->previousButton()->text(), L10n::tr(QStringLiteral("上一步")));
    EXPECT_NE(v->nextButton()->text(), QStringLiteral("下一步"));
    session.state().setUiLanguage(QStringLiteral("zh-Hans"));
    QCoreApplication::processEvents();
    EXPECT_EQ(v->nextButton()->text(), QStringLiteral("下一步"));
}

TEST_F(OnboardingControllerTest, TheBarShowsOneTrailingButtonOnEveryPage)
{
    struct Case {
        int page;
        bool signedIn;
        bool previous;
        QString trailing;
    };
    const QString next = OnboardingView::nextName, skip = OnboardingView::skipName,
                  finish = OnboardingView::finishName;
    // Page 4 shows skip when signed out and next when signed in. Page 5 always shows finish, and
    // page 0 never shows previous.
    const Case cases[] = {
        {0, false, false, next}, {1, false, true, next},  {2, false, true, next},  {3, false, true, next},
        {4, false, true, skip},  {5, false, true, finish}, {0, true, false, next}, {3, true, true, next},
        {4, true, true, next},   {5, true, true, finish},
    };
    controller.show();
    OnboardingView* v = view();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << (c.signedIn ? " signed in" : " signed out"));
        // An empty token is the signed-out state.
        session.state().setSessionToken(c.signedIn ? QStringLiteral("token") : QString());
        v->setPage(c.page);
        EXPECT_EQ(v->counterLabel()->text(), QStringLiteral("%1 / 6").arg(c.page + 1));
        EXPECT_EQ(!v->previousButton()->isHidden(), c.previous);
        EXPECT_EQ(trailing(*v), c.trailing);
        EXPECT_EQ(v->currentPage()->objectName(), QStringLiteral("vt-page-onboarding-%1").arg(c.page));
    }
    EXPECT_EQ(v->skipButton()->text(), QStringLiteral("以后再说"));
    EXPECT_EQ(v->finishButton()->text(), QStringLiteral("完成"));
    EXPECT_EQ(v->previousButton()->text(), QStringLiteral("上一步"));
}

TEST_F(OnboardingControllerTest, SkipAdvancesAndSigningInOrOutSwitchesTheButtonAtOnce)
{
    controller.show();
    OnboardingView* v = view();
    // signInPage is page 4, matching the "5 / 6" counter checked later in this file.
    v->setPage(OnboardingView::signInPage);
    // The system's bordered button, not one of the design system's looks.
    EXPECT_EQ(qobject_cast<VTButton*>(static_cast<QWidget*>(v->skipButton())), nullptr);
    QTest::mouseClick(v->skipButton(), Qt::LeftButton);
    EXPECT_EQ(v->page(), 5);
    EXPECT_EQ(v->counterLabel()->text(), QStringLiteral("6 / 6"));

    QTest::mouseClick(v->previousButton(), Qt::LeftButton);
    ASSERT_EQ(v->page(), 4);
    // Changing only the token swaps skip and next on the current page, without calling setPage.
    session.state().setSessionToken(QStringLiteral("token"));
    EXPECT_EQ(trailing(*v), OnboardingView::nextName);
    session.state().setSessionToken(QString());
    EXPECT_EQ(trailing(*v), OnboardingView::skipName);
}

TEST_F(OnboardingControllerTest, PagesOneToThreeAreBuiltOnEveryEntrySignInAndReadyOnce)
{
    controller.show();
    OnboardingView* v = view();
    QTest::mouseClick(v->nextButton(), Qt::LeftButton);
    ASSERT_EQ(v->page(), 1);
    QPointer<QWidget> firstLanguagePage = v->currentPage()->content();
    EXPECT_NE(qobject_cast<LanguagePage*>(firstLanguagePage), nullptr);
    QTest::mouseClick(v->previousButton(), Qt::LeftButton);
    EXPECT_EQ(v->page(), 0);
    EXPECT_TRUE(v->previousButton()->isHidden());
    // Leaving page 1 schedules deletion of its content. Delivering the DeferredDelete events runs
    // that deletion, so the QPointer is null and the next visit builds a new LanguagePage.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstLanguagePage.isNull());
    v->setPage(1);
    EXPECT_NE(qobject_cast<LanguagePage*>(v->currentPage()->content()), nullptr);

    // The sign-in and ready contents are captured here and compared after leaving and flushing
    // deletions, which shows they are kept rather than rebuilt.
    v->setPage(4);
    QWidget* signIn = v->signInContent();
    v->setPage(5);
    QWidget* ready = v->readyContent();
    ASSERT_NE(signIn, nullptr);
    ASSERT_NE(ready, nullptr);
    v->setPage(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    v->setPage(4);
    EXPECT_EQ(v->currentPage()->content(), signIn);
    v->setPage(5);
    EXPECT_EQ(v->currentPage()->content(), ready);
}

TEST_F(OnboardingControllerTest, EveryPageShowsFromItsTop)
{
    controller.show();
    OnboardingView* v = view();
    // Squeezed so that every page scrolls.
    controller.window()->setFixedSize(540, 150);
    for (int page = 0; page < OnboardingView::total; ++page) {
        SCOPED_TRACE(page);
        v->setPage(page);
        QApplication::processEvents();
        QScrollBar* bar = v->scrollArea()->verticalScrollBar();
        EXPECT_EQ(bar->value(), 0);
        EXPECT_GT(bar->maximum(), 0);
        // Each page is left scrolled to the bottom, so a value of 0 on the next page shows the
        // scroll position is reset on entry.
        bar->setValue(bar->maximum());
    }
    // The kept sign-in page was left at the bottom above, and it still opens at the top.
    v->setPage(4);
    QApplication::processEvents();
    EXPECT_EQ(v->scrollArea()->verticalScrollBar()->value(), 0);

    // At full size a page of wrapping tiles that fits does not scroll: the page
    // is as tall as its width needs, not as its narrowest layout.
    controller.window()->setFixedSize(OnboardingController::contentWidth, OnboardingController::contentHeight);
    v->setPage(1);
    QApplication::processEvents();
    EXPECT_EQ(v->scrollArea()->verticalScrollBar()->maximum(), 0);
    // The page is at least as tall as the viewport, and the zero maximum above shows it is not
    // taller.
    EXPECT_GE(v->currentPage()->height(), v->scrollArea()->viewport()->height());
}

TEST_F(OnboardingControllerTest, FinishStoresOnboardedHidesAndOpensTheMainWindowOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool openMain;
        int opened;
    };
    // The finish button on page 5 opens the main window once. finish(false) opens nothing, and
    // both store "onboarded".
    const Case cases[] = {{"完成", true, 1}, {"the ready page's try", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is removed each round, so the check below sees it written again by this round's
        // finish.
        SettingsStore::standard().remove(QStringLiteral("onboarded"));
        // A glossary main section is set so the test can show that finishing leaves it unchanged.
        session.state().setMainSection(MainSection::glossary);
        opened = 0;
        controller.show();
        QWidget* window = controller.window();
        if (c.openMain) {
            view()->setPage(5);
            QTest::mouseClick(view()->finishButton(), Qt::LeftButton);
        } else {
            controller.finish(false);
        }
        EXPECT_EQ(onboarded(), true);
        EXPECT_FALSE(window->isVisible());
        // Finishing hides the window but keeps it.
        EXPECT_EQ(controller.window(), window);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(session.state().mainSection(), MainSection::glossary);
    }
}

TEST_F(OnboardingControllerTest, ClosingHidesKeepsThePagerAndWritesNothing)
{
    controller.show();
    QWidget* window = controller.window();
    view()->setPage(4);
    // Closing only hides the window: no "onboarded" value is written, and the pager keeps page 4
    // for the next show().
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(controller.window(), window);
    EXPECT_FALSE(onboarded().has_value());
    EXPECT_FALSE(SettingsStore::standard().contains(QStringLiteral("onboarded")));

    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view()->page(), 4);

    // A re-run drops the old window and starts over on the first page.
    window->hide();
    QPointer<QWidget> old = window;
    // Dropping the window with setWindow(nullptr) makes the next show() build a new one on page 0.
    // The old one is deleted once deferred deletions run, leaving a single onboarding window.
    controller.setWindow(nullptr);
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(view()->page(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(onboardingWindows(), 1);
}

TEST_F(OnboardingControllerTest, TheReadyPageLeadsToSignInOrEndsTheFirstRunWithCaptions)
{
    controller.show();
    OnboardingView* v = view();
    v->setPage(5);
    // readyContent() is the kept page-5 content, cast to reach its two buttons.
    auto* ready = qobject_cast<OnboardingReadyPage*>(v->readyContent());
    ASSERT_NE(ready, nullptr);
    // Signed out: "去登录" goes to the sign-in page.
    QTest::mouseClick(ready->signInButton(), Qt::LeftButton);
    EXPECT_EQ(v->page(), OnboardingView::signInPage);
    EXPECT_EQ(v->counterLabel()->text(), QStringLiteral("5 / 6"));

    // Signed in: the try button ends the first run without the main window and starts captions.
    session.state().setSessionToken(QStringLiteral("token"));
    v->setPage(5);
    QTest::mouseClick(ready->tryButton(), Qt::LeftButton);
    EXPECT_EQ(onboarded(), true);
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(opened, 0);
    // Captions start asynchronously, so the test polls running().
    EXPECT_TRUE(waitUntil([&] { return session.state().running(); }));
}
