// The launch check, the onboarding hook, and what a launch's arguments do.
#include "platform/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "shell/VantorelApp.h"
#include "support/ScriptedSession.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {
class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest()
    {
        // Each request to open the main window only bumps the counter, and the destructor clears
        // this static hook again because the lambda captures this fixture.
        AppDelegate::openMainWindow = [this] { ++opened; };
        // The lambda reads the tray field at every call, so a test could change the field later
        // and be answered with the new value.
        delegate.setTrayAvailableForTesting([this] { return tray; });
        delegate.setAuthCallbackForTesting([this](const QUrl& url) { callbacks.append(url.toString()); });
    }
    ~AppDelegateTest() override
    {
        AppDelegate::openMainWindow = nullptr;
        // A test sets this static hook to a lambda that holds a loop-local counter by reference,
        // so it must be cleared before the next test.
        VantorelApp::showOnboarding = nullptr;
    }
    void set(const char* key, const QJsonValue& value) { session.settings().setValue(QString::fromUtf8(key), value); }

    ScriptedSession session;
    // Declared after session, so the delegate is built from the session's state and settings that
    // already exist.
    AppDelegate delegate{session.state(), session.settings()};
    int opened = 0;
    bool tray = true;
    QStringList callbacks;
};
} // namespace

TEST_F(AppDelegateTest, LaunchCheckOpensTheMainWindowOnceOnItsFirstRun)
{
    struct Case {
        const char* name;
        // Undefined means the key is never written, not that a null is stored.
        QJsonValue showMainOnLaunch; // undefined: missing
        QJsonValue onboarded;
        bool tray;
        int opened;
    };
    // Only a stored Boolean false turns the window off, and only while a tray exists; without a
    // tray an onboarded launch opens it anyway, and a launch that is not onboarded never opens it.
    const Case cases[] = {
        {"both true", true, true, true, 1},
        {"showMainOnLaunch missing", QJsonValue::Undefined, true, true, 1},
        {"showMainOnLaunch not a Boolean", QStringLiteral("no"), true, true, 1},
        {"showMainOnLaunch false", false, true, true, 0},
        {"not onboarded", true, QJsonValue::Undefined, true, 0},
        {"no tray: the window is the way in", false, true, false, 1},
        {"no tray, not onboarded: the onboarding shows instead", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session per case keeps settings written by earlier cases out, while the counter
        // still comes through the fixture's static hook.
        ScriptedSession fresh;
        AppDelegate d(fresh.state(), fresh.settings());
        const bool trayThere = c.tray;
        d.setTrayAvailableForTesting([trayThere] { return trayThere; });
        if (!c.showMainOnLaunch.isUndefined())
            fresh.settings().setValue(QStringLiteral("showMainOnLaunch"), c.showMainOnLaunch);
        if (!c.onboarded.isUndefined())
            fresh.settings().setValue(QStringLiteral("onboarded"), c.onboarded);
        opened = 0;
        d.launchCheck(); // the tray shown, or the 2-second run: whichever is first
        d.launchCheck(); // the other one
        EXPECT_EQ(opened, c.opened);
        // The check counts as shown whether or not it opened the window.
        EXPECT_TRUE(d.launchShown());
    }
}

TEST_F(AppDelegateTest, ShowDockIconReadsTrueUnlessStoredFalse)
{
    // A missing key reads true, a string "false" still reads true, and only a Boolean false gives
    // false.
    EXPECT_TRUE(delegate.showDockIcon());
    set("showDockIcon", QStringLiteral("false"));
    EXPECT_TRUE(delegate.showDockIcon());
    set("showDockIcon", false);
    EXPECT_FALSE(delegate.showDockIcon());
}

TEST_F(AppDelegateTest, OnboardingHookRunsOnceAfterStartWhenNotOnboarded)
{
    for (bool onboarded : {false, true}) {
        SCOPED_TRACE(onboarded ? "onboarded" : "not onboarded");
        ScriptedSession fresh;
        fresh.settings().setValue(QStringLiteral("onboarded"), onboarded);
        AppDelegate d(fresh.state(), fresh.settings());
        int shown = 0;
        VantorelApp::showOnboarding = [&shown] { ++shown; };
        VantorelApp app(fresh.state(), fresh.settings(), d);
        EXPECT_EQ(shown, 0); // posted, not called from the constructor
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, onboarded ? 0 : 1);
    }
}

TEST_F(AppDelegateTest, VantorelLinksGoToTheSignInCallbackInOrderThenTheWindow)
{
    // Only links with the exact lowercase scheme reach the callback, in their given order; a web
    // address containing the text and a capitalised scheme are dropped, and each accepted link
    // opens the window, giving 2.
    delegate.handleArguments({QStringLiteral("vantorel://signed-in?state=A&code=1"),
                              QStringLiteral("https://example.com/vantorel://x"),
                              QStringLiteral("Vantorel://signed-in?state=X"),
                              QStringLiteral("vantorel://signed-in?state=B&code=2")});
    EXPECT_EQ(callbacks, (QStringList{QStringLiteral("vantorel://signed-in?state=A&code=1"),
                                      QStringLiteral("vantorel://signed-in?state=B&code=2")}));
    EXPECT_EQ(opened, 2);
}

TEST_F(AppDelegateTest, PlainLaunchReopensAndToggleTogglesWithoutOpening)
{
    delegate.handleArguments({});
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(callbacks.isEmpty());

    // The toggle is tried from an idle session, and it must not open the window.
    EXPECT_FALSE(session.state().running() || session.state().starting());
    delegate.handleArguments({QStringLiteral("--toggle")});
    EXPECT_EQ(opened, 1);
}

TEST_F(AppDelegateTest, UnsetOpenerShowsNothingAndStoresTheSection)
{
    AppDelegate::openMainWindow = nullptr;
    // With no opener, entering a section still stores it in the session state but creates no
    // window.
    AppDelegate::enter(MainSection::settings);
    EXPECT_EQ(session.state().mainSection(), MainSection::settings);
    EXPECT_EQ(AppDelegate::mainWindow(), nullptr);
}
