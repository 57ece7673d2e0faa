// The toggle, the banner buttons and the caption placement, over fakes on FakeClock.
#include "session/lifecycle/SessionControls.h"

#include "foundation/L10n.h"
#include "session/chunks/FlowSession.h"
#include "session/lifecycle/CaptionPlacement.h"
#include "session/lifecycle/SessionCore.h"
#include "session/lifecycle/SoundSettings.h"

using namespace std::chrono_literals;

namespace {

// Each row builds a fresh FlowSession and puts it in one state. It clears the recorded surface
// calls, toggles once, then moves the fake clock one second and settles, so any 1000 ms engine
// wait a row sets has run out before the checks. Whatever the state, the toggle must leave the
// session unpaused.
TEST(SessionControls, ToggleInEachState)
{
    struct Row {
        const char* name;
        // Brings the fresh session into the row's state before the toggle; an empty lambda leaves
        // it idle.
        std::function<void(FlowSession&)> enter;
        bool runningAfter;
        // The expected last surface call after the toggle; empty skips the surface check, as for
        // the paused row.
        QString lastSurfaceCall;
    };
    const std::vector<Row> rows = {
        {"idle starts and shows", [](FlowSession&) {}, true, QStringLiteral("applyPlacement false true")},
        {"live stops and hides", [](FlowSession& f) { f.start(); }, false, QStringLiteral("hide")},
        {"paused resumes",
         [](FlowSession& f) {
             f.start();
             f.state().pause();
         },
         true, QString()},
        {"resuming stops",
         [](FlowSession& f) {
             f.start();
             f.state().pause();
             // With the engine's wait on the session's clock and a 1000 ms start wait, resume
             // stays in progress until the clock moves, so the toggle arrives mid-resume and must
             // stop it.
             f.engine().waitClock = &f.clock();
             f.engine().startWait = 1000ms;
             f.state().resume();
         },
         false, QStringLiteral("hide")},
        {"starting stops",
         [](FlowSession& f) {
             // The same wait for a first start: the toggle lands while starting and must stop the
             // session and hide the surface.
             f.engine().waitClock = &f.clock();
             f.engine().startWait = 1000ms;
             f.state().start();
         },
         false, QStringLiteral("hide")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowSession f;
        row.enter(f);
        // Only the calls made by the toggle and what settles after it are compared, not those made
        // by enter.
        f.session.surfaces().calls.clear();
        f.state().toggle();
        f.clock().advance(1.0);
        FlowSession::settle();
        EXPECT_EQ(f.state().running(), row.runningAfter);
        EXPECT_FALSE(f.state().paused());
        if (!row.lastSurfaceCall.isEmpty()) {
            ASSERT_FALSE(f.session.surfaces().calls.isEmpty());
            EXPECT_EQ(f.session.surfaces().calls.last(), row.lastSurfaceCall);
        }
        // Each row that ends stopped also shows the stopped text, matched in any UI language by
        // trAny.
        if (!row.runningAfter)
            EXPECT_EQ(f.state().status(), trAny(QStringLiteral("已停止")));
    }

    // Signed out in service mode: refused, nothing shown.
    FlowSession f;
    // An empty token makes the toggle refuse. Because this session's calls were never cleared, the
    // filter below proves no show call was recorded at any point.
    f.state().setSessionToken(QString());
    f.state().toggle();
    EXPECT_FALSE(f.state().starting());
    EXPECT_TRUE(f.session.surfaces().calls.filter(QStringLiteral("show")).isEmpty());
}

TEST(SessionControls, BannerButtons)
{
    FlowSession f;
    // Performing login records exactly one opened section: the main section set just before,
    // glossary here.
    f.state().setMainSection(MainSection::glossary);
    f.state().performBanner(CaptionBanner::Action::login);
    EXPECT_EQ(f.session.shell().openedSections, QList<MainSection>{MainSection::glossary});

    // Retry while idle starts a session.
    f.state().setErrorBanner(CaptionBanner{QStringLiteral("x"), CaptionBanner::Severity::error, CaptionBanner::Action::retry});
    // Retry on an idle session starts it and, once settled, clears the error banner.
    f.state().performBanner(CaptionBanner::Action::retry);
    FlowSession::settle();
    EXPECT_TRUE(f.state().running());
    EXPECT_EQ(f.state().errorBanner(), std::nullopt);

    // Retry with capture down restarts capture ...
    f.session.capture().stop();
    f.state().performBanner(CaptionBanner::Action::retry);
    FlowSession::settle();
    EXPECT_TRUE(f.session.capture().isRunning());
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("音频已恢复")));
    // ... or leaves a new banner when it cannot.
    f.session.capture().stop();
    // With failWith set the capture restart fails; the new banner carries the error text through
    // the %@ placeholder, and the session keeps running.
    f.session.capture().failWith = QStringLiteral("server gone");
    f.state().performBanner(CaptionBanner::Action::retry);
    FlowSession::settle();
    ASSERT_TRUE(f.state().errorBanner());
    EXPECT_EQ(f.state().errorBanner()->text, L10n::tr(QStringLiteral("音频仍无法捕获：%@"), {QStringLiteral("server gone")}));
    EXPECT_TRUE(f.state().running());
}

TEST(SessionControls, RetryBringsBackTranslationsGivenUp)
{
    FlowSession f;
    f.start();
    f.final(QStringLiteral("The first point is about the budget."));
    f.run(0.4);
    // The request index matches the attempt. After each of the first two failures the 9 s run
    // sends a retry, so three requests exist. After the third failure none follows and the banner
    // appears.
    for (int attempt = 0; attempt < 3; ++attempt) {
        f.failRequest(attempt);
        f.run(9);
    }
    ASSERT_TRUE(f.state().errorBanner());
    ASSERT_EQ(f.translator().requests.size(), 3);
    // Performing the banner's own action resends at once, without running the clock, making a
    // fourth request and clearing the banner; value() throws if the banner has no action.
    f.state().performBanner(f.state().errorBanner()->action.value());
    EXPECT_EQ(f.translator().requests.size(), 4);
    EXPECT_EQ(f.state().errorBanner(), std::nullopt);
}

TEST(SessionControls, OpenSettingsStartsTheFirstInstalledSoundSettings)
{
    struct Row {
        QStringList installed;
        QString launched; // empty: nothing
    };
    // The lookup below returns a /usr/bin path for installed names and an empty string otherwise.
    // The rows show gnome-control-center and systemsettings chosen over pavucontrol, each with its
    // own argument, and nothing launched when none is installed.
    const std::vector<Row> rows = {
        {{"gnome-control-center", "pavucontrol"}, "/usr/bin/gnome-control-center sound"},
        {{"systemsettings", "pavucontrol"}, "/usr/bin/systemsettings kcm_pulseaudio"},
        {{"pavucontrol"}, "/usr/bin/pavucontrol"},
        {{}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.installed.join(u' ').toStdString());
        FlowSession f;
        QStringList launched;
        // The first function finds a program, and the second launches it and returns true for
        // success; launched collects each launch as one space-joined line.
        f.state().core().controls().setSettingsLauncher(
            [&](const QString& program) {
                return row.installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
            },
            [&](const QString& program, const QStringList& arguments) {
                launched.append((QStringList{program} + arguments).join(u' '));
                return true;
            });
        f.state().performBanner(CaptionBanner::Action::openSettings);
        // At most one program is launched per action.
        EXPECT_EQ(launched, row.launched.isEmpty() ? QStringList() : QStringList{row.launched});
    }
}

TEST(SessionControls, TheEffectiveModeRule)
{
    const auto none = [] { return QList<qint64>(); };
    const auto one = [] { return QList<qint64>{4242}; };
    // Fixed modes ignore the query; automatic yields meeting when the query returns any entry and
    // video when it returns none.
    EXPECT_EQ(CaptionPlacement::effectiveMode(CaptionMode::meeting, one), EffectiveMode::meeting);
    EXPECT_EQ(CaptionPlacement::effectiveMode(CaptionMode::video, one), EffectiveMode::video);
    EXPECT_EQ(CaptionPlacement::effectiveMode(CaptionMode::automatic, one), EffectiveMode::meeting);
    EXPECT_EQ(CaptionPlacement::effectiveMode(CaptionMode::automatic, none), EffectiveMode::video);

    // Assigning the mode places the surface, forced, even when it is unchanged;
    // leaving the meeting mode moves away from the island.
    FlowSession f;
    // An empty query makes automatic resolve to video below.
    f.state().core().placement().setMicUsersQuery(none);
    f.state().setCaptionSurface(QStringLiteral("island"));
    f.session.surfaces().calls.clear();
    // Setting the mode records exactly one placement call, even though the surface does not
    // change.
    f.state().setCaptionMode(CaptionMode::meeting);
    EXPECT_EQ(f.session.surfaces().calls, QStringList{QStringLiteral("applyPlacement true false")});
    f.session.surfaces().calls.clear();
    // Leaving meeting for automatic resolves to video here and records a surface switch before the
    // placement.
    f.state().setCaptionMode(CaptionMode::automatic);
    EXPECT_EQ(f.state().effectiveMode(), EffectiveMode::video);
    EXPECT_EQ(f.session.surfaces().calls,
              (QStringList{QStringLiteral("switchSurface false true"), QStringLiteral("applyPlacement true false")}));

    // Restoring with nothing saved changes nothing.
    f.session.surfaces().calls.clear();
    // With no saved preferences, restoring records no surface call at all.
    f.state().restoreUserPrefs();
    EXPECT_TRUE(f.session.surfaces().calls.isEmpty());
}

} // namespace
