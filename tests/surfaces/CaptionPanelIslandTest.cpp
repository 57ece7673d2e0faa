// The caption panel controller's island branches: forwarding to the notch-kit
// island, and the island it draws itself ("islandEngine" = "panel") with its
// frames, reveal and collapse-then-hide on the session's fake clock
// (offscreen, where a window's geometry is exactly what was asked).
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/FakeScreenInfoSource.h"
#include "support/ScriptedSession.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/IslandPanelView.h"
#include "support/NoAudioSource.h"
#include "support/OneScreen.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Records every call the controller makes to the kit island as a short tag in calls, such as
// "visible 1" or "sync 0", so a test can compare the exact sequence that one action caused.
// setVisible and hide also update wanted, which visible() reports back, so the controller sees the
// visibility it last asked for.
class FakeEngine final : public CaptionIslandEngine {
public:
    QStringList calls;
    bool wanted = false;
    std::function<bool()> panelIslandVisible;

    bool visible() const override { return wanted; }
    void setVisible(bool visible) override
    {
        wanted = visible;
        // QString::arg takes the bool as an int, so the tag reads "visible 1" or "visible 0", as
        // the expected lists spell it; sync formats force the same way.
        calls << QStringLiteral("visible %1").arg(visible);
    }
    void hide() override
    {
        wanted = false;
        calls << QStringLiteral("hide");
    }
    void sync(bool force) override { calls << QStringLiteral("sync %1").arg(force); }
    void applyWindowPolicy() override { calls << QStringLiteral("policy"); }
    void resizeToContent() override { calls << QStringLiteral("resize"); }
    void noteActivity() override { calls << QStringLiteral("activity"); }
    // Keeps the query instead of calling it, so a test can ask later what the controller reports
    // about its own panel-drawn island.
    void setPanelIslandVisible(std::function<bool()> query) override { panelIslandVisible = std::move(query); }
};

struct Rig {
    // The scripted state puts captions on the island surface with the engine named by
    // islandEngine, signed in and running, with one complete chunk, so the island has one row to
    // show from the start.
    explicit Rig(const QString& islandEngine)
        : session(QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
              "captionSurface": "island", "captionSurfaceUserSelected": true, "islandEngine": "%1"},
              "signedIn": true, "state": "running",
              "chunks": [{"en": "Good morning.", "zh": "早上好。", "complete": true}]})")
                                              .arg(islandEngine)
                                              .toUtf8())
                      .object())
    {
        // One 1920 x 1080 screen at the origin, and the expected frames are centred on it: a
        // 560-wide island at x = (1920 − 560) / 2 = 680, and a 240-wide pill at (1920 − 240) / 2 =
        // 840.
        screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080))};
        controller = std::make_unique<CaptionPanelController>(session.state(), std::make_unique<NoAudioSource>(),
                                                              std::make_unique<OneScreen>());
        controller->setAnimated(false);
        controller->setIslandScreens(&screens);
        auto fake = std::make_shared<FakeEngine>();
        // engine is a non-owning pointer, kept so tests can read and clear the recorded calls
        // after the shared pointer is handed to the controller.
        engine = fake.get();
        controller->setIslandEngine(fake);
    }
    // Dereferences panel() without a check, so it needs the panel-drawn engine; with "notchkit",
    // panel() is null.
    QRect frame() const { return controller->panel()->geometry(); }
    bool panelVisible() const { return controller->panel() && controller->panel()->isVisible(); }

    // Members are destroyed in reverse order, so controller, declared last, goes first, before the
    // session state and the screen source it was given.
    ScriptedSession session;
    FakeScreenInfoSource screens;
    FakeEngine* engine = nullptr;
    std::unique_ptr<CaptionPanelController> controller;
};

TEST(CaptionPanelIslandTest, TheNotchKitIslandGetsEveryIslandBranch)
{
    Rig rig(QStringLiteral("notchkit"));
    CaptionPanelController& c = *rig.controller;
    ASSERT_TRUE(c.kitIsland());
    struct Step {
        std::function<void()> action;
        QStringList calls;
    };
    // The loop clears calls before each step, so each list holds exactly the calls that one action
    // causes. The order matters: toggleVisible hides what show made visible, place(true) while
    // hidden never reaches the engine, and the second toggle shows again with one more forced sync
    // than show gave.
    const Step steps[] = {
        {[&] { c.show(); }, {"visible 1", "sync 1"}},
        {[&] { c.place(false); }, {"sync 0"}},
        {[&] { c.syncIslandReveal(); }, {"sync 0"}},
        {[&] { c.applyAppearance(); }, {"policy"}},
        {[&] { c.applyWidthSelection(); }, {"resize"}},
        {[&] { c.noteIslandActivity(); }, {"activity"}},
        {[&] { c.toggleVisible(); }, {"hide"}},
        {[&] { c.place(true); }, {}},
        {[&] { c.toggleVisible(); }, {"visible 1", "sync 1", "sync 1"}},
        {[&] { c.hide(); }, {"hide"}},
    };
    for (const Step& step : steps) {
        rig.engine->calls.clear();
        step.action();
        EXPECT_EQ(rig.engine->calls, step.calls);
    }
    EXPECT_EQ(c.panel(), nullptr) << "the kit draws the island; the controller builds no panel";
}

TEST(CaptionPanelIslandTest, ThePanelDrawnIslandOpensAtTheTopAndFollowsItsContent)
{
    Rig rig(QStringLiteral("panel"));
    CaptionPanelController& c = *rig.controller;
    ASSERT_FALSE(c.kitIsland());
    c.show();
    ASSERT_TRUE(rig.panelVisible());
    EXPECT_EQ(c.panel()->kind(), CaptionKeyboardPanel::Kind::island);
    EXPECT_FALSE(c.panel()->clickThrough());
    EXPECT_TRUE(c.revealed());
    EXPECT_TRUE(rig.session.state().islandExpanded());
    // One row gives 560 x 109, with its top 8 below the screen's top and its left edge at x = 680.
    EXPECT_EQ(rig.frame(), QRect(680, 8, 560, 109));
    EXPECT_FALSE(rig.engine->calls.contains("visible 1")) << "the kit island stays out of it";
    EXPECT_TRUE(rig.engine->panelIslandVisible && rig.engine->panelIslandVisible());
    EXPECT_EQ(c.islandView()->cornerRadius(), 20);

    // A second row: the panel jumps to the new height at once.
    rig.session.state().setPendingEn(QStringLiteral("Let's begin"));
    // The pending line adds 29 to the height (109 to 138) in one go, with no placing phase to wait
    // for.
    EXPECT_EQ(rig.frame(), QRect(680, 8, 560, 138));
    // The engine is still told of activity, although it draws nothing here.
    EXPECT_TRUE(rig.engine->calls.contains("activity"));

    // Dormant: it collapses into the pill, animated, its own change until the end.
    rig.session.state().setIslandDormant(true);
    EXPECT_FALSE(c.revealed());
    // The frame is already the 240 x 35 pill centred at x = 840 while placing() is still true;
    // only 0.32 s on the fake clock ends the collapse, and no real time passes.
    EXPECT_EQ(rig.frame(), QRect(840, 8, 240, 35));
    EXPECT_TRUE(c.placing());
    rig.session.clock().advance(0.32);
    EXPECT_FALSE(c.placing());
    // Collapsed, the view reports a corner radius of 999 instead of the expanded 20.
    EXPECT_EQ(c.islandView()->cornerRadius(), 999);

    // Without screens there is no frame.
    rig.screens.list.clear();
    // An empty screen list gives a null QRectF, not a frame at the origin.
    EXPECT_EQ(c.islandFrame(true), QRectF());
}

TEST(CaptionPanelIslandTest, AStopDuringTheCollapseLeavesTheIslandHiddenUnlessShownAgain)
{
    Rig rig(QStringLiteral("panel"));
    CaptionPanelController& c = *rig.controller;
    c.show();
    ASSERT_TRUE(c.revealed());

    // The stop: collapse, then out; the chunks stay, and the feed's reveal
    // checks during the 0.28 s must not open it again.
    c.hide();
    // hide() starts the collapse at once: the island is no longer revealed or expanded, and the
    // frame is already the pill. The panel itself stays on screen for 0.28 s, which is why the
    // checks below run inside that window.
    EXPECT_FALSE(c.revealed());
    EXPECT_FALSE(rig.session.state().islandExpanded());
    EXPECT_EQ(rig.frame(), QRect(840, 8, 240, 35));
    rig.session.clock().advance(0.1);
    // At 0.1 s, new pending text plus a reveal check and a placement arrive mid-collapse, the way
    // the feed would send them, and they must leave the island collapsed.
    rig.session.state().setPendingEn(QStringLiteral("late words"));
    c.syncIslandReveal();
    c.place(false);
    EXPECT_FALSE(c.revealed());
    // 0.1 + 0.18 = 0.28 s, so the collapse is over and the panel is gone.
    rig.session.clock().advance(0.18);
    EXPECT_FALSE(rig.panelVisible());
    // Two seconds later the same calls still do not bring it back; only show() does.
    rig.session.clock().advance(2);
    c.syncIslandReveal();
    c.place(false);
    EXPECT_FALSE(rig.panelVisible());

    // A show within the 0.28 s keeps it on screen, open.
    c.show();
    ASSERT_TRUE(rig.panelVisible());
    c.hide();
    rig.session.clock().advance(0.1);
    // show() comes 0.1 s into the collapse. 0.5 s later the panel is still up and open at 560 x
    // 138: two rows, because the "late words" pending line is still there.
    c.show();
    rig.session.clock().advance(0.5);
    EXPECT_TRUE(rig.panelVisible());
    EXPECT_TRUE(c.revealed());
    EXPECT_EQ(rig.frame().size(), QSize(560, 138));

    // A collapsed island goes at once.
    rig.session.state().setIslandDormant(true);
    // Once the 0.32 s collapse has ended, the island is already the pill, so hide() removes the
    // panel at once with no 0.28 s wait.
    rig.session.clock().advance(0.32);
    c.hide();
    EXPECT_FALSE(rig.panelVisible());
}

} // namespace
