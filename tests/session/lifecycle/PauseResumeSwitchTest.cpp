// Pause, resume and the meeting-language switch of a session, over fakes on FakeClock.
#include "session/lifecycle/PauseResume.h"

#include "foundation/L10n.h"
#include "session/chunks/FlowSession.h"
#include "session/lifecycle/SessionCore.h"

using namespace std::chrono_literals;

namespace {

// Phases that enter() can drive a session into, one per row of the refusal table.
enum class Phase { idle, starting, live, paused, resuming, switching };

// Names a phase for SCOPED_TRACE. A value outside the enum gives an empty name.
const char* name(Phase p)
{
    switch (p) {
    case Phase::idle: return "idle";
    case Phase::starting: return "starting";
    case Phase::live: return "live";
    case Phase::paused: return "paused";
    case Phase::resuming: return "resuming";
    case Phase::switching: return "switching";
    }
    return "";
}

// Puts `f` into `phase`; the engine's next start then waits 1 s of FakeClock.
void enter(FlowSession& f, Phase phase)
{
    // waitClock is set in every phase, so any startWait set later is measured in FakeClock time
    // and only runs on when the test advances the clock.
    f.engine().waitClock = &f.clock();
    if (phase == Phase::idle)
        return;
    // A 1 s wait on the first engine start keeps the session in starting.
    if (phase == Phase::starting) {
        f.engine().startWait = 1000ms;
        ASSERT_TRUE(f.state().start());
        ASSERT_TRUE(f.state().starting());
        return;
    }
    // Every other phase first starts a session fully. The next engine start, from a switch or a
    // resume, then takes 1 s, so that operation is still under way when the phase is entered.
    f.start();
    if (phase == Phase::live)
        return;
    f.engine().startWait = 1000ms;
    if (phase == Phase::switching) {
        f.state().selectMeetingLanguage(QStringLiteral("fr-FR"));
        ASSERT_TRUE(f.state().switchingMeetingLanguage());
        return;
    }
    f.state().pause();
    ASSERT_TRUE(f.state().paused());
    if (phase == Phase::resuming) {
        f.state().resume();
        ASSERT_TRUE(f.state().resuming());
    }
}

// For each phase the table says whether pause, resume and a meeting-language selection are
// accepted. Each operation runs on a fresh session so that one cannot affect another.
TEST(PauseResumeSwitch, EachOperationIsRefusedInTheSubStatesThePartsName)
{
    struct Row {
        Phase phase;
        bool pause, resume, select;
    };
    const std::vector<Row> rows = {
        {Phase::idle, false, false, true},     {Phase::starting, false, false, false},
        {Phase::live, true, false, true},      {Phase::paused, false, true, true},
        {Phase::resuming, false, false, false}, {Phase::switching, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(name(row.phase));
        {
            FlowSession f;
            enter(f, row.phase);
            EXPECT_EQ(f.state().core().pauseResume().pause(), row.pause);
        }
        {
            FlowSession f;
            enter(f, row.phase);
            const int starts = f.engine().startedLocales.size();
            EXPECT_EQ(f.state().core().pauseResume().resume(), row.resume);
            // An accepted resume starts the engine exactly once, and a refused resume does not
            // start it.
            EXPECT_EQ(f.engine().startedLocales.size(), starts + (row.resume ? 1 : 0));
        }
        {
            FlowSession f;
            enter(f, row.phase);
            EXPECT_EQ(f.state().core().languageSwitch().selectMeetingLanguage(QStringLiteral("de-DE")), row.select);
            // Selecting the locale that is already current is refused in every phase.
            EXPECT_FALSE(f.state().core().languageSwitch().selectMeetingLanguage(f.state().localeID()));
        }
    }
}

TEST(PauseResumeSwitch, PauseMinutesAreRoundedAndAtLeastOne)
{
    // Seconds are rounded to the nearest minute with a minimum of one: 0 gives 1 only by the
    // minimum, 89.99 gives 1, 90 (1.5 min) gives 2, and 150 (2.5 min) gives 3.
    const std::vector<std::pair<double, int>> rows = {{0, 1}, {10, 1}, {89, 1}, {89.99, 1}, {90, 2}, {150, 3}, {3600, 60}};
    for (const auto& [seconds, minutes] : rows)
        EXPECT_EQ(PauseResume::pauseMinutes(seconds), minutes) << seconds;
}

TEST(PauseResumeSwitch, APauseFlushesTheTailAndAResumeNotesItsLength)
{
    FlowSession f;
    f.start();
    f.hear(QStringLiteral("and then we were"));
    f.state().pause();
    EXPECT_TRUE(f.state().paused());
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("已暂停")));
    // On pause, the unfinished tail becomes a chunk of its own and is sent for translation at
    // once.
    EXPECT_EQ(f.sources(), QStringList{QStringLiteral("and then we were")});
    EXPECT_EQ(f.translator().sentChunks(), QStringList{QStringLiteral("and then we were")});
    EXPECT_FALSE(f.session.capture().isRunning());
    EXPECT_TRUE(f.state().pendingEn().isEmpty());

    // 90 s spent paused rounds to 2 minutes, which is the number the marker must show.
    f.run(90);
    EXPECT_EQ(f.sources().size(), 1); // nothing is cut while paused
    f.state().resume();
    f.state().resume(); // a second resume starts nothing
    FlowSession::settle();
    EXPECT_EQ(f.engine().startedLocales.size(), 2);
    EXPECT_FALSE(f.state().paused());
    EXPECT_FALSE(f.state().resuming());
    EXPECT_TRUE(f.session.capture().isRunning());
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("字幕运行中")));
    ASSERT_EQ(f.sources().size(), 2);
    EXPECT_TRUE(f.chunk(1).isMarker);
    // The resume adds a marker chunk noting the length of the pause. Committed text starts empty
    // again.
    EXPECT_EQ(f.chunk(1).en, L10n::tr(QStringLiteral("（暂停了 %@ 分钟）"), {2}));
    EXPECT_TRUE(f.state().committedEn().isEmpty());

    // The next chunk is requested without the marker as context.
    f.final(QStringLiteral("Here we are again."));
    f.run(2);
    ASSERT_EQ(f.translator().requests.size(), 2);
    // The request's previous context is empty, so the marker is not sent as context.
    EXPECT_EQ(f.translator().requests.at(1).previous, QString());
}

// While paused, choosing locales restarts no engine. Each choice adds a marker and a timeline
// entry, so the timeline keeps all three choices even though the locale ends where it began.
TEST(PauseResumeSwitch, ChoosingLocalesWhilePausedAddsMarkersAndKeepsTheHistory)
{
    FlowSession f;
    f.start();
    const QString first = f.state().localeID();
    f.state().pause();
    f.state().selectMeetingLanguage(QStringLiteral("de-DE"));
    f.state().selectMeetingLanguage(first);
    EXPECT_EQ(f.engine().startedLocales.size(), 1); // not until the resume
    EXPECT_EQ(f.sources(), (QStringList{L10n::tr(QStringLiteral("已切换为%@"), {localeName(QStringLiteral("de-DE"))}),
                                        L10n::tr(QStringLiteral("已切换为%@"), {localeName(first)})}));
    EXPECT_EQ(f.state().meetingLanguageTimeline().localeIDs, (QStringList{first, QStringLiteral("de-DE"), first}));
    EXPECT_EQ(f.state().localeID(), first);
}

TEST(PauseResumeSwitch, ALiveSwitchRestartsTheEngineOnTheNewLocale)
{
    FlowSession f;
    f.start();
    f.engine().waitClock = &f.clock();
    // A 500 ms engine start keeps the switch under way long enough to check the status and the
    // locale mid-switch.
    f.engine().startWait = 500ms;
    f.hear(QStringLiteral("before the switch"));
    f.state().selectMeetingLanguage(QStringLiteral("de-DE"));
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("正在切换为%@…"), {localeName(QStringLiteral("de-DE"))}));
    EXPECT_EQ(f.sources(), QStringList{QStringLiteral("before the switch")});
    EXPECT_NE(f.state().localeID(), QStringLiteral("de-DE")); // until the engine runs
    f.clock().advance(0.5);
    FlowSession::settle();
    EXPECT_FALSE(f.state().switchingMeetingLanguage());
    EXPECT_EQ(f.state().localeID(), QStringLiteral("de-DE"));
    EXPECT_EQ(f.engine().startedLocales.last(), QStringLiteral("de-DE"));
    // The switch adds a marker chunk after the chunk cut from the text heard before the switch.
    EXPECT_EQ(f.chunk(1).en, L10n::tr(QStringLiteral("已切换为%@"), {localeName(QStringLiteral("de-DE"))}));
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("字幕运行中")));
    EXPECT_TRUE(f.session.capture().isRunning());
}

// When the engine cannot start on the new locale, the session stops with a banner that has no
// action, and the old locale is kept.
TEST(PauseResumeSwitch, AFailedSwitchStopsWithItsBannerAndKeepsTheLocale)
{
    FlowSession f;
    f.start();
    const QString before = f.state().localeID();
    f.engine().failWith = QStringLiteral("no model");
    f.state().selectMeetingLanguage(QStringLiteral("de-DE"));
    FlowSession::settle();
    EXPECT_FALSE(f.state().running());
    EXPECT_EQ(f.state().localeID(), before);
    ASSERT_TRUE(f.state().errorBanner());
    EXPECT_EQ(f.state().errorBanner()->text, L10n::tr(QStringLiteral("切换会议语言失败：%@"), {QStringLiteral("no model")}));
    EXPECT_EQ(f.state().errorBanner()->action, std::nullopt);
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("切换会议语言失败，字幕已停止")));
}

// When capture cannot restart on resume, the session stops with a banner whose action is retry.
TEST(PauseResumeSwitch, AFailedResumeStopsWithARetryBanner)
{
    FlowSession f;
    f.start();
    f.state().pause();
    f.session.capture().failWith = QStringLiteral("no monitor");
    f.state().resume();
    FlowSession::settle();
    EXPECT_FALSE(f.state().running());
    ASSERT_TRUE(f.state().errorBanner());
    EXPECT_EQ(f.state().errorBanner()->text, L10n::tr(QStringLiteral("无法继续：%@"), {QStringLiteral("no monitor")}));
    EXPECT_EQ(f.state().errorBanner()->action, CaptionBanner::Action::retry);
    EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("继续失败，已停止")));
}

// A resume or switch whose engine start completes after a stop gives up its
// own run only: no second engine run stays alive.
TEST(PauseResumeSwitch, AStoppedResumeOrSwitchLeavesNoEngineRunAlive)
{
    // In both phases an engine start is still pending at the stop. When it completes 1 s later,
    // that run is stopped again, and no event handler, capture or banner is left behind.
    for (const Phase phase : {Phase::resuming, Phase::switching}) {
        SCOPED_TRACE(name(phase));
        FlowSession f;
        enter(f, phase);
        f.state().stop(L10n::tr(QStringLiteral("已停止")));
        FlowSession::settle();
        const int stopsBefore = f.engine().stops;
        f.clock().advance(1.0);
        FlowSession::settle();
        EXPECT_GT(f.engine().stops, stopsBefore);
        // An empty onEvent means no handler is still attached to the fake engine.
        EXPECT_FALSE(f.engine().onEvent);
        EXPECT_FALSE(f.session.capture().isRunning());
        EXPECT_FALSE(f.state().running());
        EXPECT_FALSE(f.state().resuming());
        EXPECT_FALSE(f.state().switchingMeetingLanguage());
        EXPECT_EQ(f.state().errorBanner(), std::nullopt);
    }
}

} // namespace
