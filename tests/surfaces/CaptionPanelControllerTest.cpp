// The desktop caption panel controller on fake sound sources and screens (offscreen,
// where a window's geometry is exactly what was asked).
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/CaptionPanelSurfaces.h"

#include <QJsonDocument>
#include <QWindow>
#include "support/WaitUntil.h"
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A sound source whose PIDs and window frame the tests change directly. The frame is in
// bottom-left coordinates.
class FakeSource final : public AudioSourceWindow {
public:
    QList<qint64> pids{4242};
    std::optional<QRectF> frame; // bottom-left coordinates
    QList<qint64> audioOutputPIDs() override { return pids; }
    std::optional<QRectF> frontWindowFrame(const QList<qint64>& asked) override
    {
        // An empty PID list yields no frame, whatever frame is set.
        return asked.isEmpty() ? std::nullopt : frame;
    }
};

// One 1440 x 900 screen with a 25-point top bar.
class FakeScreens final : public PanelScreens {
public:
    QList<CaptionPanelPlacement::Screen> screens() const override
    {
        // The second rectangle is the visible area, full width and 875 high, which leaves the top
        // 25 points for the bar.
        return {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    }
    int mainScreen() const override { return 0; }
    double referenceHeight() const override { return 900; }
};

struct Panel {
    // The compact flag and the running state are substituted into the script, giving a
    // window-surface session for each test.
    explicit Panel(bool compact = false, bool running = true)
        : session(QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
              "captionSurfaceUserSelected": true, "compactCaptions": %1}, "signedIn": true, "state": "%2"})")
                                              .arg(compact ? "true" : "false", running ? "running" : "idle")
                                              .toUtf8())
                      .object())
    {
        // The raw pointer is kept before ownership moves into the controller. The tests can then
        // change the fake's frame later, for as long as the controller lives.
        auto fakeSource = std::make_unique<FakeSource>();
        source = fakeSource.get();
        controller = std::make_unique<CaptionPanelController>(session.state(), std::move(fakeSource),
                                                              std::make_unique<FakeScreens>());
        // Without animation, placements take effect at once, so geometry can be checked right
        // after each call.
        controller->setAnimated(false);
    }
    // A missing key counts as not adjusted.
    bool userAdjusted() { return session.settings().boolean(QStringLiteral("captionUserAdjusted")).value_or(false); }
    QRect frame() { return controller->panel()->geometry(); }

    ScriptedSession session;
    FakeSource* source = nullptr;
    std::unique_ptr<CaptionPanelController> controller;
};

// Qt coordinates of a bottom-left frame on the 900-high screen.
QRect qt(double x, double y, double w, double h)
{
    // Flips y on the 900-high screen. For example, qt(360, 28, 720, 220) gives y = 900 - 28 - 220
    // = 652, that is QRect(360, 652, 720, 220).
    return QRect(int(x), int(900 - y - h), int(w), int(h));
}

TEST(CaptionPanelControllerTest, KindsAndTheCompactToggleKeepFrameAndVisibility)
{
    Panel p;
    p.controller->show();
    CaptionKeyboardPanel* titled = p.controller->panel();
    ASSERT_NE(titled, nullptr);
    EXPECT_EQ(titled->kind(), CaptionKeyboardPanel::Kind::titled);
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("字幕"));
    EXPECT_TRUE(titled->isVisible());
    EXPECT_TRUE(titled->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(p.controller->feed()->hostedInNotch());
    // A forced placement with no source frame: a 720 x 220 panel centred horizontally, (1440 -
    // 720) / 2 = 360, with its bottom 28 above the screen's bottom.
    p.controller->place(true);
    const QRect frame = p.frame();
    EXPECT_EQ(frame, qt(360, 28, 720, 220));
    EXPECT_FALSE(p.userAdjusted());

    p.session.state().setCaptionClickThrough(true);
    p.controller->applyAppearance();
    // Click-through is ignored for the titled kind even when the session asks for it.
    EXPECT_FALSE(titled->clickThrough()); // the titled panel always takes clicks

    p.session.state().setCompactCaptions(true);
    p.controller->applyAppearance();
    CaptionKeyboardPanel* compact = p.controller->panel();
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->kind(), CaptionKeyboardPanel::Kind::compact);
    // The compact panel is a new window that takes over the titled one's exact frame and stays
    // visible.
    EXPECT_EQ(compact->geometry(), frame);
    EXPECT_TRUE(compact->isVisible());
    EXPECT_TRUE(compact->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(compact->clickThrough());
    ASSERT_NE(compact->windowHandle(), nullptr);
    // Click-through on the compact panel reaches the native window as WindowTransparentForInput.
    EXPECT_TRUE(compact->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(p.userAdjusted());

    p.session.state().setCompactCaptions(false);
    p.controller->applyAppearance();
    EXPECT_EQ(p.controller->panel()->kind(), CaptionKeyboardPanel::Kind::titled);
    EXPECT_EQ(p.frame(), frame);
}

TEST(CaptionPanelControllerTest, CloseHidesToggleShowsAndPlacesSwitchWhileIdleShowsNothing)
{
    Panel p;
    p.controller->toggleVisible();
    ASSERT_NE(p.controller->panel(), nullptr);
    EXPECT_TRUE(p.controller->panel()->isVisible());
    EXPECT_EQ(p.frame(), qt(360, 28, 720, 220));

    // Closing the window hides it but keeps the panel object, so toggling can show it again.
    p.controller->panel()->close();
    ASSERT_NE(p.controller->panel(), nullptr);
    EXPECT_FALSE(p.controller->panel()->isVisible());
    p.controller->toggleVisible();
    EXPECT_TRUE(p.controller->panel()->isVisible());
    p.controller->toggleVisible();
    EXPECT_FALSE(p.controller->panel()->isVisible());

    Panel idle(false, false);
    // An idle session builds no panel even when the switch asks to show one.
    idle.controller->switchSurface(true, true);
    EXPECT_EQ(idle.controller->panel(), nullptr);
    p.controller->switchSurface(true, true); // running: the new panel is shown and placed
    ASSERT_NE(p.controller->panel(), nullptr);
    EXPECT_TRUE(p.controller->panel()->isVisible());
}

TEST(CaptionPanelControllerTest, OnlyTheUsersMovesStopAutomaticPlacement)
{
    Panel p;
    p.source->frame = QRectF(120, 50, 1200, 800);
    p.controller->show();
    // Until it is mapped no move can be the user's.
    ASSERT_TRUE(waitUntil([&] { return p.controller->panel()->windowHandle()->isExposed(); }));
    p.controller->place(false);
    // The source spans x 120..1320, centre 720, so the panel's x = 720 - 360 = 360. Its bottom
    // sits at 66, 16 above the source's bottom of 50.
    EXPECT_EQ(p.frame(), qt(360, 66, 720, 220));
    EXPECT_EQ(p.controller->lastSourceFrame(), p.source->frame);
    p.controller->place(true);
    EXPECT_FALSE(p.userAdjusted());

    // The source moves by 19: nothing; by 25: placed again.
    p.source->frame = QRectF(139, 50, 1200, 800);
    // A 19-point shift is below the threshold for following, so the frame is unchanged.
    p.controller->followSourceIfMoved();
    EXPECT_EQ(p.frame(), qt(360, 66, 720, 220));
    p.source->frame = QRectF(145, 50, 1200, 800);
    p.controller->followSourceIfMoved();
    // A 25-point shift is followed. The new centre is 745, so x = 745 - 360 = 385.
    EXPECT_EQ(p.frame(), qt(385, 66, 720, 220));

    // A move not made by the controller counts as the user's. It sets the adjusted flag and saves
    // the frame under "caption-panel".
    p.controller->panel()->move(p.frame().topLeft() + QPoint(40, -30));
    EXPECT_TRUE(p.userAdjusted());
    const QRect moved = p.frame();
    const auto saved = p.session.settings().object(QStringLiteral("caption-panel"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value(QStringLiteral("x")).toInt(), moved.x());
    p.controller->place(false);
    EXPECT_EQ(p.frame(), moved); // unforced placements leave the user's frame alone
    p.controller->followSourceIfMoved();
    EXPECT_EQ(p.frame(), moved);
}

TEST(CaptionPanelControllerTest, WidthCommandResizesInPlaceAndRestoredFramesNeedTheirScreen)
{
    Panel p;
    p.controller->show();
    p.controller->place(true);
    p.session.state().setCaptionWidthLevel(QStringLiteral("large"));
    // The large width is 1152, centred at (1440 - 1152) / 2 = 288, at the same height. A width
    // command counts as a user adjustment.
    p.controller->applyWidthSelection();
    EXPECT_EQ(p.frame(), qt(288, 28, 1152, 220));
    EXPECT_TRUE(p.userAdjusted());

    // A frame saved on a screen that is gone is not restored.
    Panel gone;
    // x = 3000 lies beyond the only screen's 1440 width, so this saved frame is discarded and
    // placement falls back to the shown top-left.
    gone.session.settings().setValue(QStringLiteral("caption-panel"),
                                     QJsonObject{{"x", 3000}, {"y", 200}, {"width", 700}, {"height", 220}});
    gone.controller->show();
    EXPECT_EQ(gone.frame().topLeft(), QPoint(120, 80));
    Panel present;
    present.session.settings().setValue(QStringLiteral("caption-panel"),
                                        QJsonObject{{"x", 300}, {"y", 200}, {"width", 700}, {"height", 220}});
    present.controller->show();
    // A saved frame that lies on the screen is restored exactly, in Qt coordinates.
    EXPECT_EQ(present.frame(), QRect(300, 200, 700, 220));
}

TEST(CaptionPanelControllerTest, TheSessionsHookReachesTheController)
{
    Panel p;
    // install routes the session's surface show and hide calls to this controller.
    CaptionPanelSurfaces::install(p.session.state(), *p.controller);
    p.session.state().surfaces().show();
    ASSERT_NE(p.controller->panel(), nullptr);
    EXPECT_TRUE(p.controller->panel()->isVisible());
    p.session.state().surfaces().hide();
    EXPECT_FALSE(p.controller->panel()->isVisible());
    // The screen-share exclusion query is checked to be false here.
    EXPECT_FALSE(CaptionPanelController::screenShareExclusionAvailable());
}

} // namespace
