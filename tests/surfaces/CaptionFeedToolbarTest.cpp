// The caption feed's toolbar over scripted sessions (offscreen): which buttons
// each session state shows and what they do, the settings card's popover and
// the keyboard order.
#include "foundation/ui/VTSymbol.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "surfaces/controls/CaptionSettingsPopover.h"
#include "surfaces/controls/IslandSettingsCard.h"
#include "surfaces/feed/CaptionFeedToolbar.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionSymbolButton.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Action = CaptionFeedToolbar::Action;

// Builds a window-surface session script with a Chinese UI and sign-in. The state word is pasted
// into the JSON unescaped, so callers pass bare words such as "running" or "idle".
QJsonObject windowSession(const char* state)
{
    return QJsonDocument::fromJson(QStringLiteral(R"({"preferences": {"uiLanguage": "zh-Hans",
        "captionSurface": "window", "captionSurfaceUserSelected": true}, "signedIn": true, "state": "%1"})")
                                       .arg(QLatin1String(state))
                                       .toUtf8())
        .object();
}

// The fixture's member order matters: session is declared before view, so it is built first and
// destroyed last. The view holds on to session.state() for its whole life.
struct Feed {
    // The second argument is the hosted flag, as the other feed tests name it; false gives a
    // stand-alone feed rather than one inside an open island.
    explicit Feed(const char* state) : session(windowSession(state)), view(session.state(), false, 15)
    {
        // 780 x 320 gives the full toolbar row room. finishTransitions settles any animation, so
        // the geometry and visibility checked in the tests are final.
        view.resize(780, 320);
        view.show();
        view.finishTransitions();
    }
    CaptionState& s() { return session.state(); }
    CaptionFeedToolbar& toolbar() { return *view.toolbar(); }
    CaptionSymbolButton* button(Action a) { return toolbar().button(a); }

    ScriptedSession session;
    CaptionFeedView view;
};

TEST(CaptionFeedToolbarTest, ButtonsFollowTheSessionState)
{
    // One row per session state. extra runs after the feed is built and tweaks the state further.
    // present is the expected ordered action list. A null pauseSymbol skips all the pause-button
    // checks.
    struct Case {
        const char* name;
        const char* state;
        std::function<void(CaptionState&)> extra;
        QList<Action> present;
        const char* pauseSymbol; // nullptr: no pause button
        const char* pauseLabel;
        bool pauseEnabled;
    };
    // The last two cases share their visible state with "paused" and "running" but set an
    // in-flight flag. That leaves the symbol and label alone and only disables pause.
    const std::vector<Case> cases{
        {"idle", "idle", {}, {Action::compact, Action::settings}, nullptr, nullptr, false},
        {"running", "running", {}, {Action::pause, Action::stop, Action::compact, Action::settings}, "pause.fill",
         "暂停字幕", true},
        {"paused", "paused", {}, {Action::pause, Action::stop, Action::compact, Action::settings}, "play.fill",
         "继续字幕", true},
        {"resuming", "paused", [](CaptionState& s) { s.setResuming(true); },
         {Action::pause, Action::stop, Action::compact, Action::settings}, "play.fill", "继续字幕", false},
        {"switching", "running", [](CaptionState& s) { s.setSwitchingMeetingLanguage(true); },
         {Action::pause, Action::stop, Action::compact, Action::settings}, "pause.fill", "暂停字幕", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh feed for each case, so no state or settings leak from one case to the next.
        Feed feed(c.state);
        if (c.extra)
            c.extra(feed.s());
        // Compared as a list, so the order of the present buttons is checked as well as their
        // membership.
        EXPECT_EQ(feed.toolbar().presentActions(), c.present);
        if (c.pauseSymbol) {
            CaptionSymbolButton* pause = feed.button(Action::pause);
            EXPECT_EQ(pause->symbol(), QString::fromUtf8(c.pauseSymbol));
            EXPECT_EQ(pause->toolTip(), QString::fromUtf8(c.pauseLabel));
            EXPECT_EQ(pause->accessibleName(), QString::fromUtf8(c.pauseLabel));
            EXPECT_EQ(pause->isEnabled(), c.pauseEnabled);
        }
        // Stop, compact and settings work in every state.
        for (const Action a : {Action::stop, Action::compact, Action::settings})
            EXPECT_TRUE(feed.button(a)->isEnabled());
        // button() hands back a stop button even in idle, where stop is not among the present
        // actions. The button objects outlive their visibility and keep their labels.
        EXPECT_EQ(feed.button(Action::stop)->accessibleName(), QStringLiteral("停止字幕"));
        EXPECT_EQ(feed.button(Action::settings)->toolTip(), QStringLiteral("字幕设置"));
        EXPECT_EQ(feed.button(Action::settings)->symbol(), QStringLiteral("gearshape"));
    }
}

TEST(CaptionFeedToolbarTest, LookOfTheRow)
{
    Feed feed("running");
    for (const Action a : {Action::pause, Action::stop, Action::compact, Action::settings}) {
        CaptionSymbolButton* b = feed.button(a);
        // Every present button uses the plain style, a 6 px corner radius and at least a 28 x 28
        // hit area. Each must also name a symbol that VTSymbol knows.
        EXPECT_EQ(b->buttonStyle(), VTButton::Style::Plain);
        EXPECT_EQ(b->radius(), 6);
        EXPECT_GE(b->width(), 28);
        EXPECT_GE(b->height(), 28);
        EXPECT_TRUE(VTSymbol::isKnown(b->symbol()));
    }
    // The two compact glyphs are always drawn here, never a theme icon of another meaning.
    EXPECT_TRUE(VTSymbol::freedesktopName(QStringLiteral("rectangle.expand.vertical")).isEmpty());
    // An empty freedesktop name means no theme icon is tried for this symbol, so it is always
    // drawn from the built-in set.
    EXPECT_TRUE(VTSymbol::freedesktopName(QStringLiteral("rectangle.compress.vertical")).isEmpty());
    // The media symbols, by contrast, map to the standard freedesktop playback icon names.
    EXPECT_EQ(VTSymbol::freedesktopName(QStringLiteral("pause.fill")), QStringLiteral("media-playback-pause-symbolic"));
    EXPECT_EQ(VTSymbol::freedesktopName(QStringLiteral("play.fill")), QStringLiteral("media-playback-start-symbolic"));
    EXPECT_EQ(VTSymbol::freedesktopName(QStringLiteral("stop.fill")), QStringLiteral("media-playback-stop-symbolic"));
    // Outer padding 8, inner 8 / 5, spacing 6 between the 28-wide buttons.
    const QRect first = feed.button(Action::pause)->geometry();
    const QRect second = feed.button(Action::stop)->geometry();
    // The first button starts at 16 = 8 outer + 8 inner horizontally, and at 13 = 8 outer + 5
    // inner vertically. QRect::right() is left + width - 1, so subtracting right() + 1 from the
    // next left gives the true 6 px gap.
    EXPECT_EQ(first.left(), 16);
    EXPECT_EQ(first.top(), 13);
    EXPECT_EQ(second.left() - first.right() - 1, 6);
    // The toolbar sits at the feed's top-trailing corner.
    const QRect slot = feed.view.toolbarSlot()->geometry();
    // right() equal to width - 1 means the slot's last column is the feed's last column, flush
    // with the trailing edge.
    EXPECT_EQ(slot.right(), feed.view.width() - 1);
    EXPECT_EQ(slot.top(), 0);
}

TEST(CaptionFeedToolbarTest, PauseAndResumeGoToTheSession)
{
    Feed feed("running");
    // click() runs synchronously, so the session is already paused and the paused banner already
    // exists on the next line.
    feed.button(Action::pause)->click();
    EXPECT_TRUE(feed.s().paused());
    EXPECT_NE(feed.view.pausedBanner(), nullptr);
    EXPECT_EQ(feed.button(Action::pause)->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(feed.button(Action::pause)->accessibleName(), QStringLiteral("继续字幕"));

    feed.button(Action::pause)->click();
    // Resuming may finish at once or stay in flight, so either outcome is accepted here.
    EXPECT_TRUE(feed.s().resuming() || !feed.s().paused());
    // While the resume runs, pause waits; stop does not.
    if (feed.s().resuming())
        EXPECT_FALSE(feed.button(Action::pause)->isEnabled());
    // ASSERT rather than EXPECT, so the symbol checks below never run against a resume that did
    // not finish.
    ASSERT_TRUE(waitUntil([&] { return !feed.s().paused(); }));
    EXPECT_EQ(feed.button(Action::pause)->symbol(), QStringLiteral("pause.fill"));
    EXPECT_TRUE(feed.button(Action::pause)->isEnabled());
}

// Runs for both a running and a paused session. The paused one also has a resume in flight, to
// show that stop is not blocked by it.
TEST(CaptionFeedToolbarTest, StopEndsTheSessionAndHidesTheSurfaceInOneClick)
{
    for (const char* state : {"running", "paused"}) {
        SCOPED_TRACE(state);
        Feed feed(state);
        if (std::string(state) == "paused")
            feed.s().setResuming(true); // stop works while a resume runs
        // Clears earlier surface calls, so the check below sees only what the stop click asked
        // for.
        feed.session.surfaces().calls.clear();
        // Recorded before the click, because stopping drops pause and stop from the row and the
        // slot must shrink.
        const int fullWidth = feed.view.toolbarSlot()->width();
        feed.button(Action::stop)->click();
        // Before any event is processed: stopped with the reason, and hidden.
        EXPECT_FALSE(feed.s().running());
        EXPECT_EQ(feed.s().status(), QStringLiteral("已停止"));
        // Exactly one "hide" call: the surface is hidden by the same click, not by a later event.
        EXPECT_EQ(feed.session.surfaces().calls, QStringList{QStringLiteral("hide")});
        EXPECT_EQ(feed.toolbar().presentActions(), (QList<Action>{Action::compact, Action::settings}));
        // The shorter row stays in the top-trailing corner.
        EXPECT_LT(feed.view.toolbarSlot()->width(), fullWidth);
        EXPECT_EQ(feed.view.toolbarSlot()->geometry().right(), feed.view.width() - 1);
    }
}

TEST(CaptionFeedToolbarTest, CompactTwiceReturnsValueAndIcon)
{
    Feed feed("running");
    CaptionSymbolButton* compact = feed.button(Action::compact);
    // The starting value is read from the session, not assumed, so the test holds whichever
    // default the settings give.
    const bool before = feed.s().compactCaptions();
    const QString icon = compact->symbol();
    feed.session.surfaces().calls.clear();

    compact->click();
    EXPECT_EQ(feed.s().compactCaptions(), !before);
    EXPECT_NE(compact->symbol(), icon);
    // The toggle is persisted under the "compactCaptions" settings key, not only held in the
    // state.
    EXPECT_EQ(feed.session.settings().boolean(QStringLiteral("compactCaptions")), !before);
    // The setter restyles the panel and places it again.
    EXPECT_TRUE(feed.session.surfaces().calls.contains(QStringLiteral("applyAppearance")));
    EXPECT_EQ(compact->accessibleName(), QStringLiteral("紧凑字幕"));

    compact->click();
    EXPECT_EQ(feed.s().compactCaptions(), before);
    EXPECT_EQ(compact->symbol(), icon);
    EXPECT_EQ(compact->accessibleName(), QStringLiteral("紧凑字幕"));
    // The icon shows what a click would do. While compact is off, the compress glyph shows; once
    // compact is on, the expand glyph shows.
    EXPECT_EQ(compact->symbol(), before ? QStringLiteral("rectangle.expand.vertical")
                                        : QStringLiteral("rectangle.compress.vertical"));
}

TEST(CaptionFeedToolbarTest, SettingsOpensTheCardAndPressingAgainClosesIt)
{
    for (const char* state : {"idle", "running"}) {
        SCOPED_TRACE(state);
        Feed feed(state);
        // Freshly shown without a pointer over it, the toolbar is not active.
        EXPECT_FALSE(feed.view.toolbarActive());
        feed.button(Action::settings)->click();
        EXPECT_TRUE(feed.view.showSettings());
        EXPECT_TRUE(feed.s().islandSettingsOpen());
        EXPECT_TRUE(feed.view.toolbarActive()); // shown while the card is open, pointer or not
        CaptionSettingsPopover* popover = feed.toolbar().popover();
        ASSERT_NE(popover, nullptr);
        EXPECT_TRUE(popover->isVisible());
        // The card's first row is its title, the same text as the settings button's tooltip.
        EXPECT_EQ(popover->card()->rows().first(), QStringLiteral("字幕设置"));

        feed.button(Action::settings)->click();
        EXPECT_FALSE(feed.view.showSettings());
        EXPECT_FALSE(feed.s().islandSettingsOpen());
        EXPECT_FALSE(popover->isVisible());
        EXPECT_FALSE(feed.view.toolbarActive());
    }
}

TEST(CaptionFeedToolbarTest, EscapeOrAHiddenFeedClosesTheCard)
{
    Feed feed("running");
    feed.view.setShowSettings(true);
    CaptionSettingsPopover* popover = feed.toolbar().popover();
    ASSERT_TRUE(popover && popover->isVisible());
    // Escape is delivered to the popover itself. Closing the card must also clear the view's flag
    // and the session's mirror.
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(feed.view.showSettings());
    EXPECT_FALSE(feed.s().islandSettingsOpen());

    feed.view.setShowSettings(true);
    ASSERT_TRUE(popover->isVisible());
    // Hiding the feed closes the card. Otherwise the session would still report the card as open
    // for a surface no one sees.
    feed.view.hide();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(feed.s().islandSettingsOpen());

    // A feed deleted with its card open (an island swapping to its pill) lets go of it too.
    ScriptedSession session(windowSession("running"));
    // A hosted feed on the heap, so the test picks the moment of deletion.
    auto* dropped = new CaptionFeedView(session.state(), true, 15);
    dropped->show();
    dropped->setShowSettings(true);
    ASSERT_TRUE(session.state().islandSettingsOpen());
    // QPointer turns null when its object is destroyed, so isNull() below proves the popover went
    // away with the feed.
    QPointer<CaptionSettingsPopover> card = dropped->toolbar()->popover();
    delete dropped;
    EXPECT_TRUE(card.isNull());
    EXPECT_FALSE(session.state().islandSettingsOpen());
}

TEST(CaptionFeedToolbarTest, TabGoesPauseStopCompactSettingsAndFocusKeepsTheToolbar)
{
    Feed feed("running");
    // Qt only moves keyboard focus inside the active window, so the feed is made active before any
    // setFocus.
    QApplication::setActiveWindow(&feed.view);
    feed.button(Action::pause)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(feed.view.toolbarFocus(), Action::pause);
    EXPECT_TRUE(feed.view.toolbarActive()); // no pointer over the feed, but focus
    for (const Action next : {Action::stop, Action::compact, Action::settings}) {
        // Tab goes to whichever widget holds focus now, which changes on each step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(feed.view.toolbarFocus(), next);
    }
    // Space on the focused settings button opens the card.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(feed.view.showSettings());
    feed.view.setShowSettings(false);
    // Focus moved to the feed itself leaves no toolbar button focused. With no pointer and no
    // card, the toolbar goes inactive.
    feed.view.setFocus();
    EXPECT_EQ(feed.view.toolbarFocus(), std::nullopt);
    EXPECT_FALSE(feed.view.toolbarActive());
}

TEST(CaptionFeedToolbarTest, DeletingTheFeedWhileItsToolbarHasTheFocusLeavesTheFeedAlone)
{
    ScriptedSession session(windowSession("running"));
    // Built on the heap so it can be deleted while a toolbar button still holds focus. session is
    // declared first in this scope, so it outlives the view.
    auto* view = new CaptionFeedView(session.state(), false, 15);
    view->resize(780, 320);
    view->show();
    view->finishTransitions();
    QApplication::setActiveWindow(view);
    view->toolbar()->button(Action::pause)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->toolbarActive());
    // The focused button goes while the feed is half destroyed, and the focus
    // change must not reach the feed (the sanitizer build reports it).
    delete view;
    // After the deletion, no widget keeps focus, and nothing points back into the freed feed.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

} // namespace
