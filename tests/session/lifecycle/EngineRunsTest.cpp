// Transcription events and engine restarts of a running session, over fakes.
#include "session/lifecycle/EngineRuns.h"

#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/lifecycle/LifecycleSession.h"

namespace {

// A running session with EngineRuns attached to its state and lifecycle. fail() delivers an error
// event through the fake engine the same way a real engine failure would arrive.
struct EngineRunning : LifecycleSession {
    EngineRuns runs{session.state(), lifecycle};
    EngineRunning() { startRunning(); }
    void fail(const QString& text) { engine().deliver(TranscriptEvent::makeError(text)); }
};

TEST(EngineRuns, AppliesVolatileAndFinalTextOfTheCurrentRunOnly)
{
    EngineRunning r;
    // One handler is made with an engine epoch one below the current one, the other with a session
    // generation one below. Events through either must be dropped.
    auto staleRun = r.lifecycle.eventHandler(r.state().runtime().sessionGen.current(),
                                             r.state().runtime().engineEpoch.current() - 1);
    auto staleSession = r.lifecycle.eventHandler(r.state().runtime().sessionGen.current() - 1,
                                                 r.state().runtime().engineEpoch.current());

    r.engine().deliver(TranscriptEvent::makeVolatile(QStringLiteral("hello wor")));
    EXPECT_EQ(r.state().volatileEn(), QStringLiteral("hello wor"));
    // The first final is committed as "hello world" without its ideographic space, plain space and
    // tab, and "second\n" keeps its newline. Finals are joined by one space, and a final clears
    // the volatile text.
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("\u3000 hello world\t")));
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("second\n")));
    EXPECT_EQ(r.state().committedEn(), QStringLiteral("hello world second\n"));
    EXPECT_TRUE(r.state().volatileEn().isEmpty());

    // Stale handlers and a final delivered while paused leave both the committed and the volatile
    // text as they were.
    staleRun(TranscriptEvent::makeFinalized(QStringLiteral("old run")));
    staleSession(TranscriptEvent::makeVolatile(QStringLiteral("old session")));
    r.state().setPaused(true);
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("while paused")));
    EXPECT_EQ(r.state().committedEn(), QStringLiteral("hello world second\n"));
    EXPECT_TRUE(r.state().volatileEn().isEmpty());
}

// finalHeard fires for each accepted final before it is committed, which is checked by reading
// committedEn inside the slot. A final without timings reports negative times, and a paused final
// emits nothing.
TEST(EngineRuns, AnnouncesEachTakenFinalWithItsAudioBeforeCommittingIt)
{
    EngineRunning r;
    struct Heard {
        QString text;
        double from;
        double to;
        QString committedBefore;
    };
    QList<Heard> heard;
    QObject::connect(&r.state(), &CaptionState::finalHeard, [&](const QString& text, double from, double to) {
        heard.append({text, from, to, r.state().committedEn()});
    });

    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("good morning"), 0.25, 1.5));
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("everyone")));
    r.state().setPaused(true);
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("while paused"), 3.0, 4.0));

    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0].text, QStringLiteral("good morning"));
    EXPECT_DOUBLE_EQ(heard[0].from, 0.25);
    EXPECT_DOUBLE_EQ(heard[0].to, 1.5);
    EXPECT_TRUE(heard[0].committedBefore.isEmpty());
    EXPECT_EQ(heard[1].text, QStringLiteral("everyone"));
    EXPECT_LT(heard[1].from, 0.0);
    EXPECT_LT(heard[1].to, 0.0);
    EXPECT_EQ(heard[1].committedBefore, QStringLiteral("good morning"));
}

TEST(EngineRuns, DrainAppliesTheLastFinalsBeforeTheSessionEnds)
{
    EngineRunning r;
    QString committedAtEnd;
    SessionLifecycle::CompletionHooks hooks;
    // The hook records the committed text at the moment the session completes, so it shows whether
    // the drained events came first.
    hooks.finalTranscript = [&](const SessionLifecycle::StoppedSession&) { committedAtEnd = r.state().committedEn(); };
    r.lifecycle.setCompletionHooks(hooks);
    r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("first")));
    // These events are the ones still pending in the fake engine when the stop begins. The test
    // expects them in the committed text by the time the hook runs.
    r.engine().lastEvents = {TranscriptEvent::makeFinalized(QStringLiteral("last words"))};

    r.lifecycle.stop(L10n::tr(QStringLiteral("已停止")));

    EXPECT_EQ(committedAtEnd, QStringLiteral("first last words"));
    EXPECT_FALSE(r.state().drainingTranscription());
}

// A first failure schedules one restart. A second failure stops the session with a retry banner if
// it comes within 30 s; 29 and 31 s test both sides of that limit.
TEST(EngineRuns, RestartsAfterAFailureAndStopsOnASecondWithinThirtySeconds)
{
    for (const double gap : {29.0, 31.0}) {
        SCOPED_TRACE(gap);
        EngineRunning r;
        r.engine().deliver(TranscriptEvent::makeVolatile(QStringLiteral("words already shown")));
        r.fail(QStringLiteral("流断开"));

        EXPECT_EQ(r.state().status(), QStringLiteral("转写重连中…"));
        EXPECT_EQ(r.state().runtime().engineRestarts, 1);
        // the hypothesis on screen was kept as final text
        EXPECT_EQ(r.state().committedEn(), QStringLiteral("words already shown"));
        EXPECT_TRUE(r.state().volatileEn().isEmpty());
        // a translation status does not hide the reconnection
        r.session.translator().onStatus(QStringLiteral("翻译完成"));
        EXPECT_EQ(r.state().status(), QStringLiteral("转写重连中…"));
        // further failures are ignored while the restart is under way
        r.fail(QStringLiteral("又断开"));
        EXPECT_EQ(r.state().runtime().engineRestarts, 1);

        // The restart's engine start happens after 0.5 s and by 0.6 s after the failure.
        r.session.clock().advance(0.5);
        EXPECT_EQ(r.engine().startedLocales.size(), 1);
        r.session.clock().advance(0.1);
        EXPECT_EQ(r.engine().startedLocales.size(), 2);
        EXPECT_EQ(r.state().status(), QStringLiteral("字幕运行中"));
        EXPECT_FALSE(r.runs.restartUnderWay());
        r.engine().deliver(TranscriptEvent::makeFinalized(QStringLiteral("after restart")));
        EXPECT_EQ(r.state().committedEn(), QStringLiteral("words already shown after restart"));

        // This brings the clock to exactly gap seconds after the first failure, so the second
        // failure lands at 29 or 31 s.
        r.session.clock().advance(gap - 0.6); // measured from the previous restart's start
        r.fail(QStringLiteral("再次断开"));
        if (gap < 30) {
            EXPECT_FALSE(r.state().running());
            ASSERT_TRUE(r.state().errorBanner().has_value());
            EXPECT_EQ(r.state().errorBanner()->text, QStringLiteral("转写引擎反复中断：再次断开"));
            EXPECT_EQ(r.state().errorBanner()->action, CaptionBanner::Action::retry);
            EXPECT_EQ(r.state().status(), QStringLiteral("转写中断"));
        } else {
            EXPECT_TRUE(r.state().running());
            EXPECT_EQ(r.state().errorBanner(), std::nullopt);
            EXPECT_EQ(r.state().runtime().engineRestarts, 2);
            // The second restart also starts the engine after a further 0.6 s, making three starts
            // in all.
            r.session.clock().advance(0.6);
            EXPECT_EQ(r.engine().startedLocales.size(), 3);
        }
    }
}

// When the restart's engine start fails, the banner quotes the failure that caused the restart,
// not the start error.
TEST(EngineRuns, ARestartThatCannotStartTheEngineStopsWithTheFailureText)
{
    EngineRunning r;
    r.fail(QStringLiteral("流断开"));
    r.engine().failWith = QStringLiteral("识别器缺失");
    r.session.clock().advance(0.6);
    EXPECT_FALSE(r.state().running());
    ASSERT_TRUE(r.state().errorBanner().has_value());
    EXPECT_EQ(r.state().errorBanner()->text, QStringLiteral("转写引擎中断：流断开"));
    EXPECT_EQ(r.state().status(), QStringLiteral("转写中断"));
    EXPECT_FALSE(r.runs.restartUnderWay());
}

// A stop during the 0.6 s restart wait cancels the restart, so no engine start follows and no
// banner is shown.
TEST(EngineRuns, AStopDuringTheRestartWaitLeavesNoEngineRunning)
{
    EngineRunning r;
    r.fail(QStringLiteral("流断开"));
    r.lifecycle.stop(L10n::tr(QStringLiteral("已停止")));
    EXPECT_FALSE(r.runs.restartUnderWay());
    const int starts = r.engine().startedLocales.size();
    r.session.clock().advance(1.0);
    EXPECT_EQ(r.engine().startedLocales.size(), starts);
    EXPECT_FALSE(r.state().running());
    EXPECT_EQ(r.state().errorBanner(), std::nullopt);
}

// An old restart whose engine start completes after a stop and a new start must not stop or
// disturb the new session's run.
TEST(EngineRuns, ARestartCompletingAfterAStopAndANewStartLeavesTheNewRunAlone)
{
    EngineRunning r;
    r.fail(QStringLiteral("流断开"));
    // With waitClock and startWait set, the fake's engine start takes 1 s of FakeClock time, so
    // the restart's start is still pending at the stop.
    r.engine().waitClock = &r.session.clock();
    r.engine().startWait = std::chrono::milliseconds(1000);
    r.session.clock().advance(0.6); // the restart's engine start is now under way
    ASSERT_EQ(r.engine().startedLocales.size(), 2);

    r.lifecycle.stop(L10n::tr(QStringLiteral("已停止")));
    r.engine().startWait = std::chrono::milliseconds(0);
    ASSERT_TRUE(r.lifecycle.start()); // a new session's run starts at once
    ASSERT_TRUE(r.state().running());
    const int stops = r.engine().stops;

    // Only now does the old start complete. The engine's stop count and the running state must not
    // change.
    r.session.clock().advance(1.0); // the old restart's start completes now
    EXPECT_EQ(r.engine().stops, stops);
    EXPECT_TRUE(r.state().running());
    EXPECT_EQ(r.state().errorBanner(), std::nullopt);
}

} // namespace
