// The desktop caption panel's toolbar on a real X server (Xvfb 1440x900, no
// window manager), driven with xdotool: the pointer over the captions shows
// the toolbar and leaving hides it unless the settings card is open; the card
// opens and closes from its button; pause shows the paused banner, whose
// button resumes; the keyboard reaches the toolbar once the panel is clicked;
// stop hides the panel.
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "surfaces/controls/CaptionSettingsPopover.h"
#include "surfaces/feed/CaptionBannerBar.h"
#include "surfaces/feed/CaptionFeedToolbar.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionSymbolButton.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/CaptionPanelSurfaces.h"
#include "support/NoAudioSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QJsonDocument>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

XServer* server = nullptr;
using Action = CaptionFeedToolbar::Action;

// No process plays sound here: the panel is centred at the bottom of the screen.
bool pointerTo(const QPoint& global)
{
    const bool moved = server->run({"xdotool", "mousemove", std::to_string(global.x()), std::to_string(global.y())});
    // The server answers the pointer query only after the move: QCursor asks it directly.
    return moved && waitUntil([&] { return QCursor::pos() == global; });
}

bool clickAt(const QPoint& global)
{
    return pointerTo(global) && server->run({"xdotool", "click", "1"});
}

QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

struct Scene {
    Scene()
        : session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
              "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running",
              "chunks": [{"en": "Good morning everyone", "zh": "大家早上好", "complete": true}]})")
                      .object()),
          controller(session.state(), std::make_unique<NoAudioSource>(), std::make_unique<QtPanelScreens>())
    {
        controller.setAnimated(false);
        CaptionPanelSurfaces::install(session.state(), controller);
        pointerTo({5, 5});
        controller.show();
        controller.place(true);
    }
    bool shown()
    {
        CaptionKeyboardPanel* panel = controller.panel();
        return panel && panel->windowHandle() && panel->windowHandle()->isExposed();
    }
    CaptionFeedView& feed() { return *controller.feed(); }
    QAbstractButton* button(Action a) { return feed().toolbar()->button(a); }
    CaptionState& s() { return session.state(); }

    ScriptedSession session;
    CaptionPanelController controller;
};

TEST(CaptionToolbarSystemTest, PointerShowsTheToolbarAndTheOpenCardKeepsIt)
{
    Scene scene;
    ASSERT_TRUE(waitUntil([&] { return scene.shown(); }));
    CaptionFeedView& feed = scene.feed();
    EXPECT_FALSE(feed.toolbarActive());

    ASSERT_TRUE(pointerTo(centreOf(&feed)));
    ASSERT_TRUE(waitUntil([&] { return feed.toolbarActive(); }));
    ASSERT_TRUE(pointerTo({5, 5}));
    ASSERT_TRUE(waitUntil([&] { return !feed.toolbarActive(); }));
    EXPECT_FALSE(feed.hovering());

    // The card opens from its button; leaving the captions keeps the toolbar.
    ASSERT_TRUE(pointerTo(centreOf(&feed)));
    ASSERT_TRUE(waitUntil([&] { return feed.toolbarActive(); }));
    ASSERT_TRUE(clickAt(centreOf(scene.button(Action::settings))));
    ASSERT_TRUE(waitUntil([&] { return feed.toolbar()->popover() && feed.toolbar()->popover()->isVisible(); }));
    EXPECT_TRUE(feed.showSettings());
    EXPECT_TRUE(scene.s().islandSettingsOpen());
    CaptionSettingsPopover* popover = feed.toolbar()->popover();
    // The panel sits at the bottom of the screen: the card opens above its button.
    EXPECT_FALSE(popover->pointsUp());
    EXPECT_LE(popover->geometry().bottom(), scene.button(Action::settings)->mapToGlobal(QPoint(0, 0)).y());
    ASSERT_TRUE(pointerTo({5, 5}));
    ASSERT_TRUE(waitUntil([&] { return !feed.hovering(); }));
    EXPECT_TRUE(feed.toolbarActive());

    // Pressing the settings button again closes the card and does not reopen it.
    ASSERT_TRUE(clickAt(centreOf(scene.button(Action::settings))));
    ASSERT_TRUE(waitUntil([&] { return !popover->isVisible(); }));
    EXPECT_FALSE(feed.showSettings());
    EXPECT_FALSE(scene.s().islandSettingsOpen());
    // A click somewhere in the panel afterwards proves the earlier click was handled.
    ASSERT_TRUE(clickAt(centreOf(&feed)));
    ASSERT_TRUE(waitUntil([&] { return feed.hovering(); }));
    EXPECT_FALSE(popover->isVisible());

    // A click outside the open card closes it.
    ASSERT_TRUE(clickAt(centreOf(scene.button(Action::settings))));
    ASSERT_TRUE(waitUntil([&] { return popover->isVisible(); }));
    ASSERT_TRUE(clickAt({5, 5}));
    ASSERT_TRUE(waitUntil([&] { return !popover->isVisible(); }));
    EXPECT_FALSE(scene.s().islandSettingsOpen());
}

TEST(CaptionToolbarSystemTest, PauseShowsThePausedBannerWhoseButtonResumes)
{
    Scene scene;
    ASSERT_TRUE(waitUntil([&] { return scene.shown(); }));
    CaptionFeedView& feed = scene.feed();
    ASSERT_TRUE(pointerTo(centreOf(&feed)));
    ASSERT_TRUE(waitUntil([&] { return feed.toolbarActive(); }));
    ASSERT_TRUE(clickAt(centreOf(scene.button(Action::pause))));
    ASSERT_TRUE(waitUntil([&] { return scene.s().paused() && feed.pausedBanner(); }));
    feed.finishTransitions();
    // Once the banner is laid out in place, its button is what the pointer finds there.
    QWidget* resume = feed.pausedBanner()->actionButton();
    ASSERT_TRUE(waitUntil([&] { return QApplication::widgetAt(centreOf(resume)) == resume; }));
    const QRect banner(feed.pausedBanner()->mapTo(&feed, QPoint(0, 0)), feed.pausedBanner()->size());
    EXPECT_FALSE(feed.toolbarSlot()->geometry().intersects(banner)); // the toolbar keeps below the banner

    ASSERT_TRUE(clickAt(centreOf(feed.pausedBanner()->actionButton())));
    ASSERT_TRUE(waitUntil([&] { return scene.s().resuming() || !scene.s().paused(); }, std::chrono::seconds(5)))
        << "resuming " << scene.s().resuming();
    ASSERT_TRUE(waitUntil([&] { return !scene.s().paused(); }));
    EXPECT_TRUE(scene.s().running());
}

TEST(CaptionToolbarSystemTest, ClickedPanelTakesTheKeyboardToTheToolbarAndStopHidesIt)
{
    Scene scene;
    ASSERT_TRUE(waitUntil([&] { return scene.shown(); }));
    CaptionFeedView& feed = scene.feed();
    ASSERT_TRUE(clickAt(centreOf(&feed)));
    QWindow* panel = scene.controller.panel()->windowHandle();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == panel; }));
    // xdotool types into the window that has the X input focus, which may
    // still be on its way to the panel when Qt already names it the focus.
    ASSERT_TRUE(waitUntil([&] {
        std::string focus;
        return server->run({"xdotool", "getwindowfocus"}, &focus)
            && QString::fromStdString(focus).trimmed() == QString::number(panel->winId());
    }));
    ASSERT_TRUE(pointerTo({5, 5}));
    ASSERT_TRUE(waitUntil([&] { return !feed.toolbarActive(); }));

    for (const Action expected : {Action::pause, Action::stop}) {
        ASSERT_TRUE(server->run({"xdotool", "key", "Tab"}));
        ASSERT_TRUE(waitUntil([&] { return feed.toolbarFocus() == expected; }));
        EXPECT_TRUE(feed.toolbarActive()); // focus keeps the toolbar shown
    }
    ASSERT_TRUE(server->run({"xdotool", "key", "space"}));
    ASSERT_TRUE(waitUntil([&] { return !scene.s().running(); }));
    EXPECT_EQ(scene.s().status(), QStringLiteral("已停止"));
    ASSERT_TRUE(waitUntil([&] { return !scene.controller.panel()->isVisible(); }));
}

} // namespace

int main(int argc, char** argv)
{
    return XServer::runTests(argc, argv, [](XServer& x) {
        server = &x;
        return true;
    }, "1440x900x24");
}
