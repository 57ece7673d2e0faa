// The presenter's state machine on a fake clock, with stand-in panels: the
// transitions, the pending close, display changes, conversions with and
// without the intermediate hide, and hover.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/HapticPerformer.h"
#include "KitRig.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using State = BrimwellState;

// Counts alignment ticks so tests can check how many hover changes produced haptic feedback.
struct CountingHaptics final : HapticPerformer {
    int ticks = 0;
    void performAlignment() override { ++ticks; }
};

class PresenterTest : public KitRig {
protected:
    std::unique_ptr<Brimwell> make(BrimwellHoverBehavior hover = {}, BrimwellStyle style = BrimwellStyle::automatic(),
                                   bool singleView = false)
    {
        BrimwellServices s = services();
        s.haptics = &haptics;
        // Each call makes a new QWidget, so each section gets its own widget.
        auto widget = [] { return new QWidget; };
        if (singleView)
            return std::make_unique<Brimwell>(hover, style, widget, s);
        return std::make_unique<Brimwell>(hover, style, widget, widget, widget, s);
    }

    CountingHaptics haptics;
};

TEST_F(PresenterTest, TransitionTable)
{
    enum From { Hidden, ExpandedEdp, CompactEdp };
    // The trailing underscore keeps CompactEdp_ apart from From::CompactEdp: both enums are
    // unscoped in the same scope, so the names would clash.
    enum Call { ExpandEdp, ExpandHdmi, CompactEdp_, CompactHdmi, Hide };
    struct Case {
        const char* what;
        From from;
        Call call;
        bool singleView;
        // Expected per case: the final state, panels built, whether the earlier panel closed, and
        // after how long the call returns (opening, closing and conversions take 0.4 s; calls that
        // change nothing return at once).
        State to;
        int newPanels;       // panels built by the call
        bool oldClosed;      // the panel from before is closed
        double returnsAfter; // 0: at once
    } cases[] = {
        {"hidden, expand", Hidden, ExpandEdp, false, State::Expanded, 1, false, 0.4},
        {"hidden, compact on a housing", Hidden, CompactEdp_, false, State::Compact, 1, false, 0.4},
        {"hidden, compact floating hides", Hidden, CompactHdmi, false, State::Hidden, 0, false, 0},
        {"single view, compact hides", Hidden, CompactEdp_, true, State::Hidden, 0, false, 0},
        {"expanded, compact floating hides", ExpandedEdp, CompactHdmi, false, State::Hidden, 0, true, 0.4},
        {"compact, expand in place", CompactEdp, ExpandEdp, false, State::Expanded, 0, false, 0.4},
        {"expanded, compact in place", ExpandedEdp, CompactEdp_, false, State::Compact, 0, false, 0.4},
        {"compact, expand elsewhere", CompactEdp, ExpandHdmi, false, State::Expanded, 1, true, 0.4},
        {"expanded, expand elsewhere", ExpandedEdp, ExpandHdmi, false, State::Expanded, 1, true, 0.4},
        {"expanded, expand same screen", ExpandedEdp, ExpandEdp, false, State::Expanded, 0, false, 0},
        {"compact, compact anywhere", CompactEdp, CompactHdmi, false, State::Compact, 0, false, 0},
        {"expanded, hide", ExpandedEdp, Hide, false, State::Hidden, 0, true, 0.4},
        {"hidden, hide", Hidden, Hide, false, State::Hidden, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts only its own panels.
        windows.built.clear();
        auto p = make({}, BrimwellStyle::automatic(), c.singleView);
        if (c.from == ExpandedEdp)
            settle(p->expand(edp));
        if (c.from == CompactEdp)
            settle(p->compact(edp));
        clock.advance(1.0); // any conversion finished
        // Panels built during setup, so panels built by the call itself are counted apart.
        const size_t before = windows.built.size();

        QCoro::Task<> task = c.call == ExpandEdp  ? p->expand(edp)
                           : c.call == ExpandHdmi ? p->expand(hdmi)
                           : c.call == CompactEdp_ ? p->compact(edp)
                           : c.call == CompactHdmi ? p->compact(hdmi)
                                                   : p->hide();
        // Starts the call; it runs until it waits on the fake clock.
        StartedTask<> call(std::move(task));
        if (c.returnsAfter == 0) {
            EXPECT_TRUE(call.done());
        } else {
            // Not done 0.01 s before the expected time and done exactly at it: the call returns at
            // returnsAfter, not earlier or later.
            clock.advance(c.returnsAfter - 0.01);
            EXPECT_FALSE(call.done());
            clock.advance(0.01);
            EXPECT_TRUE(call.done());
        }
        clock.advance(1.0);
        EXPECT_EQ(p->state(), c.to);
        EXPECT_EQ(int(windows.built.size() - before), c.newPanels);
        // With a setup panel, it is the last one built before the call, at index before - 1.
        if (before > 0)
            EXPECT_EQ(windows.built[before - 1]->closed, c.oldClosed);
        if (c.newPanels) {
            const auto& fresh = windows.last();
            // A new panel starts transparent, comes to the front, then fades to 1 over 150.
            EXPECT_EQ(fresh.calls, QStringList({"opacity 0", "front", "fade 1 150"}));
            EXPECT_FALSE(fresh.closed);
            if (c.oldClosed) // replaced at once, without a fade
                EXPECT_FALSE(windows.built[before - 1]->calls.contains("fade 0 150"));
        }
        // A hide that closed a panel fades it out and leaves the presenter with no window.
        if (c.call == Hide && c.oldClosed) {
            EXPECT_EQ(p->window(), nullptr);
            EXPECT_TRUE(windows.built[before - 1]->calls.contains("fade 0 150"));
        }
    }
}

TEST_F(PresenterTest, ExpandingPublishesTheScreensHousing)
{
    auto p = make();
    settle(p->expand(edp));
    // The housed screen's housing size is published; the menu bar height matches the housing
    // height.
    EXPECT_EQ(p->notchSize(), QSizeF(188, 32));
    EXPECT_EQ(p->menubarHeight(), 32);
    EXPECT_EQ(p->targetScreenID(), edp.id);
    // The automatic style resolves on this screen to notch(15, 20).
    EXPECT_EQ(windows.last().style, BrimwellStyle::notch(15, 20));
    EXPECT_EQ(p->stateAnimation(), SpringCurve(0.4, 0.85)); // automatic: the floating damping
    settle(p->expand(hdmi));
    // On the screen without a housing the published size has zero height and the style resolves to
    // floating(20).
    EXPECT_EQ(p->notchSize(), QSizeF(300, 0));
    EXPECT_EQ(windows.last().style, BrimwellStyle::floating(20));
}

TEST_F(PresenterTest, HideThenExpandWithinItsCloseLeavesTheNewPanel)
{
    auto p = make();
    settle(p->expand(edp));
    StartedTask<> hiding(p->hide());
    // Halfway through the 0.4 s close.
    clock.advance(0.2);
    StartedTask<> expanding(p->expand(edp));
    // The old panel goes at once; the hide whose close was cancelled returns now.
    EXPECT_TRUE(windows.built[0]->closed);
    EXPECT_TRUE(hiding.done());
    // Gives the new panel's opening ample time to finish.
    clock.advance(2.0);
    EXPECT_TRUE(expanding.done());
    EXPECT_EQ(p->state(), State::Expanded);
    EXPECT_FALSE(windows.last().closed);
    EXPECT_FALSE(windows.last().calls.contains("fade 0 150"));
    EXPECT_NE(p->window(), nullptr);
}

TEST_F(PresenterTest, ConversionsWithAndWithoutTheIntermediateHide)
{
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        windows.built.clear();
        auto p = make();
        // The presenter's own switch; each pass builds a fresh presenter so the two settings do
        // not mix.
        p->transitionConfiguration.skipIntermediateHides = skip;
        settle(p->compact(edp));
        StartedTask<> call(p->expand(edp));
        if (skip) {
            EXPECT_EQ(p->state(), State::Expanded);
            EXPECT_EQ(p->stateAnimation(), p->effectiveConversionAnimation());
        } else {
            EXPECT_EQ(p->state(), State::Hidden);
            EXPECT_EQ(p->stateAnimation(), p->effectiveClosingAnimation());
            // The hidden pause lasts 0.25 s: still hidden at 0.24 s, expanded at 0.25 s, and only
            // then does the conversion animation take over.
            clock.advance(0.24);
            EXPECT_EQ(p->state(), State::Hidden);
            clock.advance(0.01);
            EXPECT_EQ(p->state(), State::Expanded);
            EXPECT_EQ(p->stateAnimation(), p->effectiveConversionAnimation());
        }
        clock.advance(1.0);
        EXPECT_TRUE(call.done());
        // Either way exactly one panel is left open.
        EXPECT_EQ(windows.open(), 1);
    }
}

TEST_F(PresenterTest, AnOperationInTheConversionPauseKeepsItsOwnResult)
{
    auto p = make();
    settle(p->expand(edp));
    StartedTask<> compacting(p->compact(edp)); // through hidden
    // 0.1 s into the 0.25 s hidden pause.
    clock.advance(0.1);
    StartedTask<> expanding(p->expand(edp));   // hidden now: a new panel
    EXPECT_EQ(p->state(), State::Expanded);
    clock.advance(2.0);
    EXPECT_EQ(p->state(), State::Expanded);    // the paused conversion did not apply compact
}

TEST_F(PresenterTest, HideInTheConversionPauseClosesThePanel)
{
    auto p = make();
    settle(p->expand(edp));
    StartedTask<> compacting(p->compact(edp));
    clock.advance(0.1);
    StartedTask<> hiding(p->hide());
    EXPECT_FALSE(hiding.done()); // not lost: it closes like any hide
    // The hide returns 0.4 s after it was called, the usual close time: not done at 0.39 s, done
    // at 0.4 s.
    clock.advance(0.39);
    EXPECT_FALSE(hiding.done());
    clock.advance(0.01);
    EXPECT_TRUE(hiding.done());
    clock.advance(1.0);
    EXPECT_EQ(p->state(), State::Hidden);
    EXPECT_EQ(p->window(), nullptr);
    EXPECT_TRUE(windows.built[0]->closed);
}

TEST_F(PresenterTest, DisplayChanges)
{
    auto p = make();
    settle(p->expand(hdmi));
    // Still present: rebuilt on the same screen, in front at full opacity, no fade.
    screens.changed();
    ASSERT_EQ(windows.built.size(), 2u);
    EXPECT_TRUE(windows.built[0]->closed);
    EXPECT_EQ(windows.last().screen, "HDMI-1");
    // The rebuilt panel is only brought to the front: no start at opacity 0 and no fade, unlike a
    // newly opened one.
    EXPECT_EQ(windows.last().calls, QStringList({"front"}));
    EXPECT_EQ(p->state(), State::Expanded);

    // Gone: the client's fallback.
    const ScreenInfo edp2 = FakeScreenInfoSource::notched("eDP-2", QRectF(-1512, 0, 1512, 982), 188, 32);
    screens.list = {edp, edp2};
    // hdmi is no longer listed, so the presenter asks the client's fallback for a screen.
    p->fallbackScreen = [&] { return std::optional<ScreenInfo>(edp2); };
    screens.changed();
    EXPECT_EQ(windows.last().screen, "eDP-2");
    EXPECT_EQ(p->targetScreenID(), edp2.id);
    EXPECT_EQ(p->notchSize(), QSizeF(188, 32));

    // Gone and the fallback not listed: the first screen.
    screens.list = {hdmi, edp};
    p->fallbackScreen = [&] { return std::optional<ScreenInfo>(edp2); };
    screens.changed();
    EXPECT_EQ(windows.last().screen, "HDMI-1");

    // No screens: nothing changes.
    const size_t built = windows.built.size();
    // With no screens at all the presenter builds nothing.
    screens.list.clear();
    screens.changed();
    EXPECT_EQ(windows.built.size(), built);
}

TEST_F(PresenterTest, DisplayChangeWhileHiddenBuildsAnUnshownPanel)
{
    auto p = make();
    // Nothing has been shown, so there is no target screen and the main screen is used.
    screens.mainName = "HDMI-1";
    screens.changed(); // nothing ever shown: the main screen as fallback
    ASSERT_EQ(windows.built.size(), 1u);
    EXPECT_EQ(windows.last().screen, "HDMI-1");
    // The panel is built but not brought to the front while hidden.
    EXPECT_FALSE(windows.last().front);
    EXPECT_NE(p->window(), nullptr);
    EXPECT_EQ(p->targetScreenID(), hdmi.id);
    // The next expand replaces it.
    settle(p->expand(edp));
    // The expand builds its own panel and closes the unshown one, leaving one open.
    EXPECT_TRUE(windows.built[0]->closed);
    EXPECT_EQ(windows.open(), 1);
}

TEST_F(PresenterTest, HoverWithoutOptionsOnlyTracks)
{
    auto p = make();
    p->updateHoverState(true); // hidden: ignored
    EXPECT_FALSE(p->isHovering());
    settle(p->expand(edp));
    p->updateHoverState(true);
    // Without hover options, hover is only tracked: no haptic tick, and the hide is not held back.
    EXPECT_TRUE(p->isHovering());
    p->updateHoverState(false);
    p->updateHoverState(true);
    StartedTask<> hiding(p->hide()); // proceeds at once
    EXPECT_EQ(p->state(), State::Hidden);
    // Hiding resets the hover state.
    EXPECT_FALSE(p->isHovering());
    clock.advance(0.4);
    EXPECT_TRUE(hiding.done());
    EXPECT_EQ(haptics.ticks, 0);
}

TEST_F(PresenterTest, HapticTicksOnEachChangeOnly)
{
    auto p = make(BrimwellHoverBehavior::HapticFeedback);
    settle(p->expand(edp));
    p->updateHoverState(true);
    p->updateHoverState(true); // the same value again: nothing
    p->updateHoverState(false);
    // Two real changes (on, then off) give two ticks; the repeated true gives none.
    EXPECT_EQ(haptics.ticks, 2);
    p->updateHoverState(true);
    settle(p->hide()); // the reset by the hide gives no tick
    EXPECT_FALSE(p->isHovering());
    // The third tick comes from the change to true before the hide.
    EXPECT_EQ(haptics.ticks, 3);
}

TEST_F(PresenterTest, KeepVisibleWaitsForThePointerToLeave)
{
    auto p = make(BrimwellHoverBehavior::KeepVisible);
    settle(p->expand(edp));
    p->updateHoverState(true);
    // Both hides wait while the pointer is over the panel; after 1 s the state is still Expanded.
    StartedTask<> first(p->hide());
    StartedTask<> second(p->hide());
    clock.advance(1.0);
    EXPECT_EQ(p->state(), State::Expanded);
    // An expand meanwhile does not end the wait.
    StartedTask<> expanding(p->expand(edp));
    EXPECT_TRUE(expanding.done());
    // The pointer leaves; the waiting hides retry.
    p->updateHoverState(false);
    // Within 0.1 s the first retry closes; the second finds hidden and returns
    // at once, before the panel is closed.
    clock.advance(0.1);
    EXPECT_EQ(p->state(), State::Hidden);
    EXPECT_TRUE(second.done());
    EXPECT_FALSE(first.done());
    // The close started by the first hide is still running.
    EXPECT_FALSE(windows.built[0]->closed);
    // 0.1 s plus 0.4 s: the first hide returns when its close ends, and only then is the panel
    // closed and the window cleared.
    clock.advance(0.4);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(windows.built[0]->closed);
    EXPECT_EQ(p->window(), nullptr);
}

TEST_F(PresenterTest, WidgetsAreMadeOnceAndOutliveThePanels)
{
    int made = 0;
    BrimwellServices s = services();
    auto widget = [&made] {
        ++made;
        return new QWidget;
    };
    // All three factories run at construction, so made is 3 before anything is shown.
    Brimwell p({}, BrimwellStyle::automatic(), widget, widget, widget, s);
    EXPECT_EQ(made, 3);
    // QPointer becomes null if the widget is deleted, so this checks the widget outlives the
    // panels it was shown in.
    QPointer<QWidget> expanded = p.expandedContent();
    settle(p.expand(edp));
    settle(p.hide());
    settle(p.expand(hdmi));
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(expanded);
}

} // namespace
