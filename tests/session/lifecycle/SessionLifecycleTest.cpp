// Starting and stopping a session over fake capture, engine and translator.
#include "session/lifecycle/SessionLifecycle.h"

#include "foundation/L10n.h"
#include "pipeline/audio/AudioTapError.h"
#include "session/CaptionState.h"
#include "session/lifecycle/LifecycleSession.h"

#include <functional>

using namespace std::chrono_literals;

namespace {

using Lifecycle = LifecycleSession;

// Each case arranges one or more reasons to refuse a start on a fresh session whose status reads
// before. A refused start must return false, leave sessionGen and engineEpoch as they were, and
// start neither the engine nor the capture. Cases with several reasons fix which reason wins.
TEST(SessionLifecycle, RefusesInOrderWithTheirTextsAndChangesNoGeneration)
{
    struct Case {
        const char* name;
        // Sets up the refusing state after the status is set and before the counters are read.
        std::function<void(Lifecycle&)> arrange;
        QString status;      // empty: unchanged
        QString hint;        // empty: none
        bool opensSettings;
    };
    // Shown when an earlier session or start is still winding down.
    const QString busyLeft = QStringLiteral("上一次启动还在收尾，请稍后再试");
    const QList<Case> cases{
        {"running", [](Lifecycle& l) { l.state().setRunning(true); }, {}, {}, false},
        {"starting", [](Lifecycle& l) { l.state().setStarting(true); }, {}, {}, false},
        // busy wins over winding down and over the sign-in check
        {"running and draining, signed out",
         [](Lifecycle& l) {
             // All three reasons at once. The expected unchanged status shows running is checked
             // before draining and sign-in, and refuses silently.
             l.state().setRunning(true);
             l.state().setDrainingTranscription(true);
             l.state().setSessionToken({});
         },
         {}, {}, false},
        {"draining", [](Lifecycle& l) { l.state().setDrainingTranscription(true); }, busyLeft, {}, false},
        {"final transcript still held",
         [](Lifecycle& l) { l.runtime().finalTranscriptTask.hold(1, l.session.clock().sleepFor(5s)); }, busyLeft,
         {}, false},
        {"start task still held",
         [](Lifecycle& l) { l.runtime().startTask.hold(1, l.session.clock().sleepFor(5s)); }, busyLeft, {}, false},
        // winding down wins over the sign-in check
        {"draining, signed out",
         [](Lifecycle& l) {
             // Draining plus sign-out gives busyLeft and no hint, so winding down is checked
             // before the sign-in.
             l.state().setDrainingTranscription(true);
             l.state().setSessionToken({});
         },
         busyLeft, {}, false},
        {"signed out in service mode",
         [](Lifecycle& l) {
             // Only this case sets useProxy, and only it expects the not-signed-in status, the
             // login hint and the settings section opened.
             l.state().setUseProxy(true);
             l.state().setSessionToken({});
         },
         QStringLiteral("未登录"), QStringLiteral("登录后才能开始翻译字幕。"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lifecycle l;
        l.state().setStatus(QStringLiteral("before"));
        c.arrange(l);
        // Read after arrange, so only what start itself does is compared.
        const quint64 gen = l.runtime().sessionGen.current();
        const quint64 epoch = l.runtime().engineEpoch.current();

        EXPECT_FALSE(l.lifecycle.start());

        // An empty expected status means the refusal left the status unchanged.
        EXPECT_EQ(l.state().status(), c.status.isEmpty() ? QStringLiteral("before") : c.status);
        EXPECT_EQ(l.state().loginHint(), c.hint);
        EXPECT_EQ(l.session.shell().openedSections,
                  c.opensSettings ? QList<MainSection>{MainSection::settings} : QList<MainSection>{});
        EXPECT_EQ(l.runtime().sessionGen.current(), gen);
        EXPECT_EQ(l.runtime().engineEpoch.current(), epoch);
        EXPECT_TRUE(l.session.transcriber().startedLocales.isEmpty());
        EXPECT_EQ(l.session.capture().starts, 0);
    }
}

// Before start, the session is filled with leftovers of an earlier one: texts, a banner, counters
// and a session pause. Start must clear some and keep others.
TEST(SessionLifecycle, StartResetsTheSessionAndRunsEngineThenCapture)
{
    Lifecycle l;
    l.state().setLocaleID(QStringLiteral("en_US"));
    l.state().setGlossary(QStringLiteral("Kubernetes"));
    l.state().setCommittedEn(QStringLiteral("old text"));
    l.state().setVolatileEn(QStringLiteral("old hypothesis"));
    l.state().setErrorBanner(CaptionBanner{QStringLiteral("old"), CaptionBanner::Severity::error, {}});
    // With the retry generation at 40, the new session generation must end above 40.
    l.runtime().meetingSummaryRetryGeneration = 40;
    l.runtime().engineRestarts = 3;
    // A pause for the session reason, which the start must keep.
    l.state().pause(CaptionState::PauseReason::session);

    // The fake engine has no waitClock here, so the whole start finishes inside this call: running
    // is set, starting is cleared and the start task is done when it returns.
    ASSERT_TRUE(l.lifecycle.start());

    EXPECT_TRUE(l.state().running());
    EXPECT_FALSE(l.state().starting());
    EXPECT_EQ(l.state().status(), QStringLiteral("字幕运行中"));
    // Exactly one engine start, with the chosen locale, followed by exactly one capture start.
    EXPECT_EQ(l.session.transcriber().startedLocales, QStringList{QStringLiteral("en_US")});
    EXPECT_EQ(l.session.capture().starts, 1);
    EXPECT_GT(l.runtime().sessionGen.current(), 40u);
    EXPECT_EQ(l.runtime().engineRestarts, 0);
    EXPECT_TRUE(l.state().committedEn().isEmpty());
    EXPECT_TRUE(l.state().volatileEn().isEmpty());
    EXPECT_EQ(l.state().meetingLanguageTimeline().localeIDs, QStringList{QStringLiteral("en_US")});
    // a sign-in pause survives a new start, and the old banner gives way to
    // one that says what this session does: source text only until a sign-in
    EXPECT_EQ(l.state().errorBanner(),
              (CaptionBanner{L10n::tr(QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译")),
                             CaptionBanner::Severity::error, CaptionBanner::Action::login}));
    EXPECT_TRUE(l.state().translationPaused());
    EXPECT_EQ(l.state().pauseReason(), CaptionState::PauseReason::session);
    // The glossary reaches the translator's settings at start.
    EXPECT_EQ(l.session.translator().settings().glossary, QStringLiteral("Kubernetes"));
    EXPECT_FALSE(l.runtime().startTask.isRunning());

    // A second start is refused and changes nothing.
    const quint64 gen = l.runtime().sessionGen.current();
    // Refused because the session is running: no new generation and no second engine start.
    EXPECT_FALSE(l.lifecycle.start());
    EXPECT_EQ(l.runtime().sessionGen.current(), gen);
    EXPECT_EQ(l.session.transcriber().startedLocales.size(), 1);
}

TEST(SessionLifecycle, DownloadProgressShowsWholePercentOnlyWhileStarting)
{
    Lifecycle l;
    l.session.transcriber().waitClock = &l.session.clock();
    l.session.transcriber().startWait = 1s;
    ASSERT_TRUE(l.lifecycle.start());
    // 0.427 reads as 42%: the percent is cut to a whole number, not rounded up to 43.
    l.session.transcriber().onDownloadProgress(0.427);
    EXPECT_EQ(l.state().status(), QStringLiteral("下载转写模型 42%"));
    // One second ends the 1 s start wait. Once running, a later progress report leaves the running
    // status alone.
    l.session.clock().advance(1.0);
    ASSERT_TRUE(l.state().running());
    l.session.transcriber().onDownloadProgress(0.9);
    EXPECT_EQ(l.state().status(), QStringLiteral("字幕运行中"));
}

// Each case makes one part fail. Start still returns true, and the failure shows in the state:
// stopped, neither starting nor draining, a status of 启动失败 with the description, an error banner
// and a show call.
TEST(SessionLifecycle, FailedStartsStopAndRaiseTheirBanner)
{
    struct Case {
        const char* name;
        std::function<void(Lifecycle&)> arrange;
        QString description;
        CaptionBanner::Action action;
    };
    const AudioTapError unreachable = AudioTapError::serverUnreachable(6);
    const AudioTapError noMonitor = AudioTapError::step(AudioTapError::stepFindMonitor, 5);
    const AudioTapError recording = AudioTapError::step(AudioTapError::stepStartRecording, 5);
    const QString capturePane =
        L10n::tr(QStringLiteral("听不到系统声音：无法连接声音服务（PulseAudio 或 PipeWire），或它没有提供默认输出的监听源。"));
    // Sound-server and missing-monitor errors map to openSettings with the capture-pane text. The
    // engine error and the recording step map to retry, whose banner repeats the status.
    const QList<Case> cases{
        {"engine", [](Lifecycle& l) { l.session.transcriber().failWith = QStringLiteral("缺少模型"); },
         QStringLiteral("缺少模型"), CaptionBanner::Action::retry},
        {"sound server unreachable",
         [&](Lifecycle& l) { l.session.capture().failWithError = std::make_exception_ptr(unreachable); },
         unreachable.localizedDescription(), CaptionBanner::Action::openSettings},
        {"no monitor of the output",
         [&](Lifecycle& l) { l.session.capture().failWithError = std::make_exception_ptr(noMonitor); },
         noMonitor.localizedDescription(), CaptionBanner::Action::openSettings},
        {"recording step", [&](Lifecycle& l) { l.session.capture().failWithError = std::make_exception_ptr(recording); },
         recording.localizedDescription(), CaptionBanner::Action::retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lifecycle l;
        c.arrange(l);
        l.state().setVolatileEn({});

        // True because the start is accepted; the failure comes afterwards.
        EXPECT_TRUE(l.lifecycle.start());

        const QString failed = QStringLiteral("启动失败：%1").arg(c.description);
        EXPECT_FALSE(l.state().running());
        EXPECT_FALSE(l.state().starting());
        EXPECT_FALSE(l.state().drainingTranscription());
        EXPECT_EQ(l.state().status(), failed);
        ASSERT_TRUE(l.state().errorBanner().has_value());
        EXPECT_EQ(l.state().errorBanner()->text,
                  c.action == CaptionBanner::Action::openSettings ? capturePane : failed);
        EXPECT_EQ(l.state().errorBanner()->severity, CaptionBanner::Severity::error);
        EXPECT_EQ(l.state().errorBanner()->action, c.action);
        EXPECT_TRUE(l.session.surfaces().calls.contains(QStringLiteral("show")));
        EXPECT_FALSE(l.runtime().startTask.isRunning());
        // the session can be started again
        l.session.transcriber().failWith.reset();
        l.session.capture().failWithError = nullptr;
        EXPECT_TRUE(l.lifecycle.start());
        EXPECT_TRUE(l.state().running());
    }
}

TEST(SessionLifecycle, StopWhileStartingStopsTheEngineWithoutBanner)
{
    Lifecycle l;
    FakeTranscriber& engine = l.session.transcriber();
    engine.waitClock = &l.session.clock();
    // The engine's start is held 2 s on the fake clock so that stop lands while starting.
    engine.startWait = 2s;
    ASSERT_TRUE(l.lifecycle.start());
    ASSERT_TRUE(l.state().starting());
    EXPECT_EQ(l.state().status(), QStringLiteral("启动中…"));

    // Stopping with a reason ends starting at once and raises no banner.
    l.lifecycle.stop(L10n::tr(QStringLiteral("已停止")));
    EXPECT_FALSE(l.state().starting());
    EXPECT_FALSE(l.state().running());
    EXPECT_FALSE(l.state().drainingTranscription()); // the fake drains at once
    // Counting stops from here isolates the one made when the late engine start completes.
    const int stopsAfterStop = engine.stops;

    // A start is refused while the cancelled start task is still held.
    EXPECT_FALSE(l.lifecycle.start());
    EXPECT_EQ(l.state().status(), QStringLiteral("上一次启动还在收尾，请稍后再试"));

    // Two seconds let the engine start finish after the stop. The lifecycle then stops the engine
    // once more, never starts the capture, and frees the start task so the next start is accepted.
    l.session.clock().advance(2.0); // the engine start completes after the stop
    EXPECT_EQ(engine.stops, stopsAfterStop + 1);
    EXPECT_EQ(l.session.capture().starts, 0);
    EXPECT_FALSE(l.state().running());
    EXPECT_EQ(l.state().errorBanner(), std::nullopt);
    EXPECT_FALSE(l.runtime().startTask.isRunning());
    EXPECT_TRUE(l.lifecycle.start());
}

TEST(SessionLifecycle, StopDrainsTheEngineThenCompletesOnce)
{
    Lifecycle l;
    FakeTranscriber& engine = l.session.transcriber();
    engine.waitClock = &l.session.clock();
    // A 3 s finish wait on the fake clock keeps the session draining after stop, so each
    // completion step can be seen before and after it.
    engine.finishWait = 3s;
    QList<SessionLifecycle::StoppedSession> transcripts;
    int flushes = 0;
    SessionLifecycle::CompletionHooks hooks;
    hooks.flushPendingTail = [&] { ++flushes; };
    hooks.finalTranscript = [&](const SessionLifecycle::StoppedSession& s) { transcripts.append(s); };
    l.lifecycle.setCompletionHooks(hooks);
    ASSERT_TRUE(l.lifecycle.start());
    const quint64 gen = l.runtime().sessionGen.current();
    // The running text lets the stop without a reason below be seen to leave the status unchanged.
    l.state().setStatus(QStringLiteral("字幕运行中"));

    // Stop ends running at once and stops the capture and cancels all translations once each,
    // while the engine drains.
    l.lifecycle.stop(std::nullopt);
    EXPECT_TRUE(l.state().drainingTranscription());
    EXPECT_FALSE(l.state().running());
    EXPECT_EQ(l.state().status(), QStringLiteral("字幕运行中")); // no reason: unchanged
    EXPECT_EQ(l.session.capture().stops, 1);
    EXPECT_EQ(l.session.translator().cancelAlls, 1);

    // A second stop while draining is ignored, even with a reason, and start is refused.
    l.lifecycle.stop(QStringLiteral("again")); // already winding down
    EXPECT_EQ(l.state().status(), QStringLiteral("字幕运行中"));
    EXPECT_EQ(l.session.capture().stops, 1);
    EXPECT_FALSE(l.lifecycle.start());

    // When the 3 s wait runs out, the engine finishes once, the pending tail is flushed once and
    // the final transcript hook runs once with the stopped session's generation. The generation
    // then moves on and start works again.
    l.session.clock().advance(3.0);
    EXPECT_FALSE(l.state().drainingTranscription());
    EXPECT_EQ(engine.finishes, 1);
    EXPECT_EQ(flushes, 1);
    ASSERT_EQ(transcripts.size(), 1);
    EXPECT_EQ(transcripts[0].generation, gen);
    EXPECT_TRUE(transcripts[0].wasRunning);
    EXPECT_GT(l.runtime().sessionGen.current(), gen);
    EXPECT_TRUE(l.lifecycle.start());
}

} // namespace
