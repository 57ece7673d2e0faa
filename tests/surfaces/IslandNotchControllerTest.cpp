// The notch-kit island controller on a fake clock, with stand-in kit panels
// (or real ones on the offscreen platform where the window itself matters):
// the sync's early return and forced re-application, the engine choice,
// dormancy, the late shrink and the hide.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/ScreenCoordinates.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/FakeBrimwellWindow.h"
#include "support/FakeScreenInfoSource.h"
#include "support/ScriptedSession.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The script is a signed-in, running session with zh-Hans UI, the island chosen by the user and
// one complete caption. extraPreferences is pasted after the last preference, so it must begin
// with a comma, as the callers' strings do.
QJsonObject script(const QString& extraPreferences = {})
{
    return QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
            "captionSurface": "island", "captionSurfaceUserSelected": true %1},
            "signedIn": true, "state": "running",
            "chunks": [{"en": "Good morning.", "zh": "早上好。", "complete": true}]})")
                                       .arg(extraPreferences)
                                       .toUtf8())
        .object();
}

struct Island {
    // Every island starts on one 1920 × 1080 screen with no housing. With realPanels false the kit
    // builds FakeBrimwellWindows, which tests can count and check for closing; with true,
    // kit.windows stays unset and the kit makes its own panels.
    explicit Island(bool realPanels = false, const QString& preferences = {}) : session(script(preferences))
    {
        screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080))};
        BrimwellServices kit;
        if (!realPanels)
            kit.windows = windows.factory();
        controller = std::make_unique<IslandNotchController>(session.state(), screens, session.clock(), kit);
        // Each window policy the controller applies is appended in order, and tests compare the
        // count and the last frame.
        QObject::connect(controller.get(), &IslandNotchController::windowPolicyApplied,
                         [this](QRectF frame) { policies.append(frame); });
    }
    // show(): wanted, then synced with force; the kit's expand settles in 0.4 s.
    void show()
    {
        controller->setVisible(true);
        controller->sync(true);
        session.clock().advance(0.4);
    }
    void advance(double seconds) { session.clock().advance(seconds); }

    ScriptedSession session;
    FakeScreenInfoSource screens;
    FakeBrimwellWindows windows;
    // Members are destroyed in reverse order, so the controller goes before the windows, screens
    // and session it was given.
    std::unique_ptr<IslandNotchController> controller;
    QList<QRectF> policies;
};

TEST(IslandNotchControllerTest, SyncReturnsEarlyWhenNothingChangedAndForceReappliesThePolicyLater)
{
    Island island;
    // A forced sync before setVisible(true) has nothing to show.
    island.controller->sync(true);
    EXPECT_EQ(island.controller->notch(), nullptr) << "not wanted: nothing is built";

    island.show();
    ASSERT_NE(island.controller->notch(), nullptr);
    EXPECT_EQ(island.controller->notch()->state(), BrimwellState::Expanded);
    EXPECT_TRUE(island.controller->shown());
    EXPECT_TRUE(island.session.state().islandExpanded());
    // The first policy comes from the kit's window hook when the island is shown.
    ASSERT_EQ(island.policies.size(), 1) << "the kit's window hook";
    // The second policy arrives 0.56 s after the 0.4 s expand has settled: 560 × 109 centred at
    // 680, the same kit window frame IslandGeometryTest expects.
    island.advance(0.56);
    ASSERT_EQ(island.policies.size(), 2) << "0.56 s after the expand";
    EXPECT_EQ(island.policies.last(), QRectF(680, 1072 - 109, 560, 109));

    // An unforced sync with nothing changed returns early, so 2 s later there is no new policy and
    // still only one window built.
    island.controller->sync(false);
    island.advance(2);
    EXPECT_EQ(island.policies.size(), 2);
    EXPECT_EQ(island.windows.built.size(), 1u);

    // A forced sync applies the policy again after the same 0.56 s wait: nothing at 0.55 s, and
    // the third policy at 0.56 s.
    island.controller->sync(true);
    island.advance(0.55);
    EXPECT_EQ(island.policies.size(), 2);
    island.advance(0.01);
    EXPECT_EQ(island.policies.size(), 3);
    EXPECT_EQ(island.windows.built.size(), 1u) << "the kit's expand on the same screen is a no-op";
}

TEST(IslandNotchControllerTest, TheEngineIsTheKitUnlessTheSettingIsExactlyPanel)
{
    ScriptedSession session(script());
    struct Case {
        std::optional<QString> stored;
        bool enabled;
    };
    // Only the exact lowercase "panel" turns the kit off; "Panel", a missing key and any other
    // word keep it on.
    const Case cases[] = {{QStringLiteral("panel"), false},
                          {QStringLiteral("Panel"), true},
                          {std::nullopt, true},
                          {QStringLiteral("notchkit"), true}};
    for (const Case& c : cases) {
        // One session serves every row, so each row sets or removes the key itself, and no value
        // is carried over from the row before.
        if (c.stored)
            session.settings().setValue(QStringLiteral("islandEngine"), *c.stored);
        else
            session.settings().remove(QStringLiteral("islandEngine"));
        EXPECT_EQ(IslandNotchController::enabled(session.settings()), c.enabled) << c.stored.value_or("(missing)").toStdString();
    }
}

TEST(IslandNotchControllerTest, DormancyCollapsesAfterTheLevelsDelay)
{
    struct Case {
        const char* level;
        std::optional<double> delay;
    };
    // The unknown "sometimes" gets medium's 8 s. "off" has no delay, so the loop waits 30 s and
    // expects the island to be still awake.
    const Case cases[] = {{"off", std::nullopt}, {"fast", 4}, {"medium", 8}, {"slow", 16}, {"sometimes", 8}};
    for (const Case& c : cases) {
        Island island;
        island.show();
        island.advance(0.56);
        // The level is put in both the store and the state before noteActivity, which starts the
        // wait from this moment.
        island.session.settings().setValue(QStringLiteral("islandCollapseLevel"), QString::fromLatin1(c.level));
        island.session.state().setIslandCollapseLevel(QString::fromLatin1(c.level));
        island.controller->noteActivity();
        const double delay = c.delay.value_or(30);
        // Checking 0.01 s on either side of the delay catches a collapse that comes early or late.
        island.advance(delay - 0.01);
        EXPECT_FALSE(island.session.state().islandDormant()) << c.level;
        island.advance(0.02);
        EXPECT_EQ(island.session.state().islandDormant(), c.delay.has_value()) << c.level;
        if (!c.delay)
            continue;
        // Collapsed: the pill's window (240 x 35) once the kit settled, 0.56 s later.
        EXPECT_FALSE(island.controller->expanded()) << c.level;
        EXPECT_FALSE(island.session.state().islandExpanded()) << c.level;
        island.advance(0.56);
        EXPECT_EQ(island.policies.last(), QRectF(840, 1072 - 35, 240, 35)) << c.level;
        // The next caption activity ends dormancy and reopens at once.
        const int before = int(island.policies.size());
        // The pending English text counts as activity through the state alone. The reopened window
        // is 138 tall, because the pending row makes the content 115, and 115 + 23 = 138.
        island.session.state().setPendingEn(QStringLiteral("And now"));
        EXPECT_FALSE(island.session.state().islandDormant()) << c.level;
        EXPECT_TRUE(island.controller->expanded()) << c.level;
        EXPECT_GT(island.policies.size(), before) << "the window grows before the content opens";
        EXPECT_EQ(island.policies.last().size(), QSizeF(560, 138)) << c.level;
    }
}

TEST(IslandNotchControllerTest, CaptionsKeepTheIslandOpenUntilTheDelayAfterTheLastChangeWithOneWaitingTimer)
{
    Island island(false, QStringLiteral(R"(, "islandCollapseLevel": "fast")"));
    island.show();
    island.advance(0.56);
    // sleepers counts the waits pending on the fake clock. It is read after the island has
    // settled, so the bound in the loop allows the collapse wait and nothing more.
    const int sleepers = island.session.clock().sleepers();
    // Captions change every 0.2 s for 6 s: the island stays open, and the
    // changes share one wait instead of leaving a timer each.
    for (int i = 0; i < 30; ++i) {
        island.controller->noteActivity();
        EXPECT_LE(island.session.clock().sleepers(), sleepers + 1) << "change " << i;
        island.advance(0.2);
    }
    EXPECT_FALSE(island.session.state().islandDormant());
    // 4 s after the last change, not before.
    island.advance(3.8 - 0.01);
    EXPECT_FALSE(island.session.state().islandDormant());
    island.advance(0.02);
    EXPECT_TRUE(island.session.state().islandDormant());
}

TEST(IslandNotchControllerTest, TheSettingsCardHoldsDormancyOff)
{
    Island island(false, QStringLiteral(R"(, "islandCollapseLevel": "fast")"));
    island.show();
    ASSERT_EQ(island.session.state().islandCollapseLevel(), QStringLiteral("fast"));
    island.controller->noteActivity();
    island.advance(2);
    // Opened while a timer runs: the timer does nothing when it fires.
    island.session.state().setIslandSettingsOpen(true);
    island.advance(3);
    EXPECT_FALSE(island.session.state().islandDormant());
    // Activity while the card is open starts no timer.
    island.controller->noteActivity();
    // 20 s is far past the fast level's 4 s.
    island.advance(20);
    EXPECT_FALSE(island.session.state().islandDormant());
    EXPECT_TRUE(island.controller->expanded());
}

TEST(IslandNotchControllerTest, ABurstOfShrinkingRequestsEndsInOneLateWindowChange)
{
    Island island;
    island.screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1300, 800))};
    island.show();
    island.advance(0.56);
    // A 1300-wide screen gives 0.4 × 1300 − 30 = 490, the same rule as the CaptionIslandLayout
    // table.
    ASSERT_EQ(island.controller->lastContentSize().width(), 490);
    const auto applied = island.policies.size();

    // 40 narrower, then 1 wider within 0.38 s.
    island.screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1200, 800))};
    // Shrinking to the 1200 screen is held back rather than applied at once.
    island.controller->resizeToContent();
    island.advance(0.2);
    // This request, 0.2 s later, is still narrower than 490 and replaces the first one. Its own
    // wait starts here, so 0.18 s later nothing has happened, and the single change lands by 0.38
    // s.
    island.screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1202.5, 800))};
    island.controller->resizeToContent();
    island.advance(0.18);
    EXPECT_EQ(island.policies.size(), applied) << "the first request was superseded";
    island.advance(0.2);
    ASSERT_EQ(island.policies.size(), applied + 1);
    // The policy width is the window's width, 0.4 × 1202.5 = 481, not the 451 content width.
    EXPECT_DOUBLE_EQ(island.policies.last().width(), 481);

    // Growth is applied at once.
    island.screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1300, 800))};
    island.controller->resizeToContent();
    // No clock advance: a wider size is applied inside the same call.
    EXPECT_EQ(island.policies.size(), applied + 2);
}

TEST(IslandNotchControllerTest, HideDropsAPendingShrinkAndDoesNothingWhenNotWanted)
{
    Island island;
    island.show();
    island.advance(0.56);
    // The settings card is opened and a shrink is left pending, so the test can check that the
    // hide clears both.
    island.session.state().setIslandSettingsOpen(true);
    island.screens.list = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1200, 800))};
    island.controller->resizeToContent();
    const auto applied = island.policies.size();
    island.controller->hide();
    EXPECT_FALSE(island.controller->visible());
    EXPECT_FALSE(island.session.state().islandSettingsOpen());
    EXPECT_FALSE(island.session.state().islandExpanded());
    island.advance(1);
    // The shrink queued before the hide never lands, even after 1 s.
    EXPECT_EQ(island.policies.size(), applied);
    EXPECT_EQ(island.controller->notch()->state(), BrimwellState::Hidden);
    EXPECT_TRUE(island.windows.last().closed);

    // Shown again on the kept presenter; then a hide while not wanted sends the kit nothing.
    island.show();
    EXPECT_EQ(island.controller->notch()->state(), BrimwellState::Expanded);
    // The island stops being wanted first, so the hide that follows leaves the notch Expanded and
    // the window open.
    island.controller->setVisible(false);
    island.controller->hide();
    island.advance(1);
    EXPECT_EQ(island.controller->notch()->state(), BrimwellState::Expanded);
    EXPECT_FALSE(island.windows.last().closed);
}

TEST(IslandNotchControllerTest, TheRealWindowTakesTheFrameAndLetsClicksThroughWhileCollapsed)
{
    Island island(true, QStringLiteral(R"(, "islandCollapseLevel": "fast")"));
    island.show();
    island.advance(0.56);
    // With real panels, the kit window's widget must be a BrimwellPanel, or the cast gives null
    // and the test stops.
    auto* panel = dynamic_cast<BrimwellPanel*>(island.controller->notch()->window()->widget());
    ASSERT_NE(panel, nullptr);
    const double reference = island.screens.referenceHeight();
    // The expected frame is given in bottom-left coordinates and turned into Qt's top-left ones
    // with the screens' reference height; it is the same 560 × 109 at 680 as in the fake-window
    // tests.
    EXPECT_EQ(panel->geometry(), ScreenCoordinates::toQt(QRectF(680, 963, 560, 109), reference).toRect());
    EXPECT_FALSE(panel->passThrough());
    // The inset is 15 on each side: the 560 window less the 530 content hint is 30.
    EXPECT_EQ(island.controller->display().hostSideInset(), 15);
    EXPECT_EQ(island.controller->expandedView()->sizeHint(), QSize(530, 86));

    island.controller->noteActivity();
    // The fast level collapses 4 s after the activity; the extra 0.01 s goes just past it.
    island.advance(4.01);
    EXPECT_FALSE(panel->passThrough()) << "the large window stays while the content turns into the pill";
    island.advance(0.56);
    EXPECT_TRUE(panel->passThrough());
    EXPECT_EQ(panel->geometry(), ScreenCoordinates::toQt(QRectF(840, 1037, 240, 35), reference).toRect());
    // The pill's hint of 210 is its 240 window width less the two 15 insets.
    EXPECT_EQ(island.controller->expandedView()->sizeHint(), QSize(210, 12));
    // The kit's drawn shape follows the content: the pill fills the window.
    island.controller->expandedView()->finishTransitions();
    panel->content()->finishAnimations();
    EXPECT_EQ(panel->content()->displayedLayout().size, QSizeF(240, 35));
    EXPECT_TRUE(island.controller->expandedView()->pill()->isVisibleTo(panel));
    // The test ends with the island hidden and 1 s on the clock for the hide to run.
    island.controller->hide();
    island.advance(1);
}

} // namespace
