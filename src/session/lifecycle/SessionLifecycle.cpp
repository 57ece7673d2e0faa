/*
 * Runs a caption session from start to stop on the shared CaptionState. start() checks its
 * refusals, resets the session fields, advances the session generation and engine epoch,
 * configures the translator and hands runStart to the start task. runStart starts the engine run
 * and then capture, and either marks the session running or rolls it back. stop() cancels at once
 * and holds runStop, which awaits the engine's drain before completeStop does the bookkeeping and
 * calls the registered hooks. Generations, epochs, a per-start cancel flag and m_alive let
 * awaiting tasks drop results that are no longer theirs.
 */
#include "session/lifecycle/SessionLifecycle.h"

#include "calendar/CalendarCoordinator.h"
#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "pipeline/audio/AudioMeter.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/speech/TranscriptEvent.h"
#include "session/CaptionState.h"
#include "session/MeetingContextTerms.h"
#include "session/lifecycle/ExtensionBridge.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/ports/CaptionSurfaces.h"
#include "session/ports/CaptureSource.h"
#include "session/ports/ChunkTranslator.h"
#include "session/ports/ShellHooks.h"
#include "session/ports/Transcriber.h"

#include <QPointer>
#include <QUuid>
#include <cmath>

namespace {
// The glossary budget of one session (the user's terms and the meeting's).
constexpr int glossaryMaxLines = 80;
constexpr int glossaryMaxCharacters = 4000;

// runStart throws this when stop() has set the cancel flag between awaits, so the cancel reaches
// the rollback path.
struct StartCancelled {};
} // namespace

SessionLifecycle::SessionLifecycle(CaptionState& state)
    : m_state(state)
{
}

// The awaiting tasks and the translator callbacks hold weak copies of this flag and return once it
// has expired.
SessionLifecycle::~SessionLifecycle()
{
    *m_alive = false;
}

bool SessionLifecycle::start()
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();

    // Refusals, in this order.
    if (s.running() || s.starting())
        return false;
    // A new start is blocked while a stop is still draining the engine, or while a start task or
    // final transcript write is still running.
    if (s.drainingTranscription() || rt.startTask.isRunning() || rt.finalTranscriptTask.isRunning()) {
        s.setStatus(L10n::tr(QStringLiteral("上一次启动还在收尾，请稍后再试")));
        return false;
    }
    // In proxy mode, an empty session token means the user is not signed in: a hint, a status and
    // the settings page are shown instead of starting.
    if (s.useProxy() && s.sessionToken().isEmpty()) {
        s.setLoginHint(L10n::tr(QStringLiteral("登录后才能开始翻译字幕。")));
        s.setStatus(L10n::tr(QStringLiteral("未登录")));
        s.shell().openMainWindow(MainSection::settings);
        return false;
    }

    // Meeting context of this session.
    MeetingSessionContext& context = s.meetingSessionContext();
    // A session sent to the extension takes no calendar meeting. The glossary merges the user's
    // terms with the meeting's, within 80 lines and 4000 characters.
    context.selected = s.captionsToExtension() ? std::nullopt : s.calendarCoordinator().selectedContext();
    context.effectiveGlossary =
        MeetingContextTerms::mergedGlossary(s.glossary(), context.selected, glossaryMaxLines, glossaryMaxCharacters);

    // Generations.
    const quint64 gen = rt.beginSession().value();
    const quint64 epoch = rt.engineEpoch.advance().value();

    // Resets.
    rt.engineRestarts = 0;
    rt.lastRestartAt.reset();
    s.setChunks({});
    s.setCommittedEn({});
    s.setVolatileEn({});
    s.setPendingEn({}); // also empties the pending-text clock
    s.setDoneChars(0);
    s.sourceLedger() = TranslationSourceLedger();
    s.setActiveTranslationAttempts({});
    s.translationRetryQueue() = TranslationRetryQueue();
    s.setInflight(0);
    s.setRateLimitedUntil(std::nullopt);
    // A pause whose reason is the session survives the start; a pause with any other reason is
    // lifted.
    if (s.pauseReason() != CaptionState::PauseReason::session)
        s.unpause();
    s.setErrorBanner(std::nullopt);
    // A sign-in pause outlives a start in the direct mode: the new session
    // shows source text only, and its banner says so.
    if (s.translationPaused())
        s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("已退出登录，字幕只显示原文；登录后继续翻译")),
                                       CaptionBanner::Severity::error, CaptionBanner::Action::login});
    s.setLastDraftMs(std::nullopt);
    s.setLastFinalMs(std::nullopt);

    // The session record.
    const QDateTime startedAt = s.clock().now();
    s.setSessionStartedAt(startedAt);
    s.setMeetingLanguageTimeline(MeetingLanguageTimeline{QStringList{s.localeID()}});
    s.setTranscriptPath({});
    if (const auto owner = rt.meetingSummaryIngressTask.owner())
        rt.meetingSummaryIngressTask.release(*owner); // dropped, not cancelled
    s.setMeetingSummarySessionBegan(false);
    s.setLastMeetingSummaryEvaluationAt(std::nullopt);

    // Summary gate.
    if (s.summaryConsent() == MeetingSummaryConsent::enabled && s.meetingSummariesEnabled()
        && !s.captionsToExtension()) {
        // A summary record is set up only with consent, with summaries enabled and with captions
        // kept local. It is tied to this generation under a fresh lower-case id without braces.
        rt.meetingSummaryGeneration = gen;
        s.setMeetingSummaryRecordID(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
        rt.meetingSummaryBuffer = MeetingSummaryLifecycleBuffer{startedAt, {}};
    } else {
        rt.meetingSummaryGeneration.reset();
        s.setMeetingSummaryRecordID(std::nullopt);
        rt.meetingSummaryBuffer.reset();
    }
    s.setMeetingSummarySnapshot(std::nullopt);

    // Pause and restart state.
    s.setPaused(false);
    s.setPausedSince(std::nullopt);
    s.setSwitchingMeetingLanguage(false);
    rt.resumeStart.inFlight = false;
    s.setResuming(false);

    // Audio health: silence is counted from now.
    s.meter().reset();
    s.setAudioLevel(0);
    s.setSilentTooLong(false);
    s.setAudioStalled(false);

    // Translator.
    ChunkTranslator& translator = s.translator();
    translator.setModel(s.model());
    translator.setGlossary(context.effectiveGlossary);
    translator.setTargetLanguage(s.targetLang());
    translator.setUseProxy(s.useProxy());
    translator.setProxyURL(s.proxyURL());
    translator.setSessionToken(s.sessionToken());
    // The callbacks may run after this object or the state is gone, so each one checks its weak
    // handles first.
    QPointer<CaptionState> weak(&s);
    std::weak_ptr<bool> alive = m_alive;
    translator.setCallbacks(
        [this, weak, alive](const QString& text) {
            if (!weak || alive.expired())
                return;
            // Translator status text shows only during a session, and not while a language switch
            // or a recovery has its own status on the line.
            if ((weak->running() || weak->starting()) && !weak->switchingMeetingLanguage()
                && !recoveryUnderWay())
                weak->setStatus(text);
        },
        [this, alive](const TranslateFailure& failure) {
            if (!alive.expired() && *alive.lock() && m_onTranslationFailure)
                m_onTranslationFailure(failure);
        });

    s.setPendingDraft({});
    s.setLastDraftReq(std::nullopt);

    // starting stays true until runStart finishes, and the download progress below is shown only
    // in that window.
    s.setStarting(true);
    s.setStatus(L10n::tr(QStringLiteral("启动中…")));
    s.transcriber().setDownloadProgressHandler([weak](double fraction) {
        if (weak && weak->starting())
            weak->setStatus(L10n::tr(QStringLiteral("下载转写模型 %@%"), {int(std::floor(fraction * 100))}));
    });

    // Each start gets a fresh cancel flag: stop() sets the current one, while an older start task
    // keeps its own.
    m_startCancelled = std::make_shared<bool>(false);
    rt.startGenOwner = gen;
    // The task is held under this generation; runStart releases it only if that generation still
    // owns the slot.
    rt.startTask.hold(gen, runStart(gen, epoch, m_startCancelled));
    return true;
}

bool SessionLifecycle::recoveryUnderWay() const
{
    // One probe reporting true is enough; with no probes registered, the answer is false.
    for (const auto& probe : m_recoveryProbes)
        if (probe())
            return true;
    return false;
}

std::function<void(const TranscriptEvent&)> SessionLifecycle::eventHandler(quint64 generation, quint64 epoch)
{
    QPointer<CaptionState> weak(&m_state);
    std::weak_ptr<bool> alive = m_alive;
    return [this, weak, alive, generation, epoch](const TranscriptEvent& event) {
        if (!weak || alive.expired())
            return;
        SessionRuntime& rt = weak->runtime();
        // The session check drops an old session's events, and the epoch check drops a restarted
        // engine's earlier events within one session.
        if (!rt.sessionGen.isCurrent(generation) || !rt.engineEpoch.isCurrent(epoch))
            return;
        if (m_eventSink)
            m_eventSink(event, generation);
    };
}

QCoro::Task<> SessionLifecycle::startCapture()
{
    // The engine and the meter are fed straight from the capture thread; the
    // session object is not touched there.
    CaptureSource::IOBlock feed = m_state.transcriber().feeder();
    AudioMeter* meter = &m_state.meter();
    // A missing feeder is skipped, so the meter still receives audio.
    CaptureSource::IOBlock block = [feed, meter](const AudioBufferList& buffers, const AudioFormat& format) {
        if (feed)
            feed(buffers, format);
        meter->ingest(buffers, format);
    };
    co_await m_state.capture().start(std::move(block));
}

QCoro::Task<> SessionLifecycle::runStart(quint64 generation, quint64 epoch, std::shared_ptr<bool> cancelled)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    std::exception_ptr failure;
    std::optional<Transcriber::RunToken> run;
    try {
        auto handler = eventHandler(generation, epoch);
        run = co_await s.transcriber().startRun(s.localeID(), std::move(handler));
        // After each await the object may be gone or stop() may have run. A cancel is turned into
        // StartCancelled so that it reaches the rollback.
        if (alive.expired())
            co_return;
        if (*cancelled)
            throw StartCancelled{};
        co_await startCapture();
        if (alive.expired())
            co_return;
        if (*cancelled)
            throw StartCancelled{};
    } catch (const StartCancelled&) {
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;

    // On success, running replaces starting, the started handler runs and the translator warms up.
    // The running status is then shown unless a recent warning still holds the line.
    if (!failure) {
        s.setRunning(true);
        s.setStarting(false);
        if (m_onStarted)
            m_onStarted(generation);
        s.translator().warmup();
        RunningStatus::show(s);
    } else {
        // The exception is rethrown only to tell a cancel apart from a real failure.
        bool wasCancelled = false;
        try {
            std::rethrow_exception(failure);
        } catch (const StartCancelled&) {
            wasCancelled = true;
        } catch (...) {
        }
        // A cancelled or superseded start only stops the engine run it obtained, if any, because
        // stop() has done the rest. Only a real failure of the current session goes to failStart.
        if (wasCancelled || *cancelled || !s.runtime().sessionGen.isCurrent(generation)) {
            if (run)
                s.transcriber().stopRun(*run);
        }
        else
            failStart(failure);
    }
    // A newer start may own the start task by now; releasing only this generation leaves that
    // newer task in place.
    if (s.runtime().startGenOwner == generation)
        s.runtime().startTask.release(generation);
}

// An audio tap error gives its localized text, a standard exception its what() text, and anything
// else a generic unknown-error text.
QString SessionLifecycle::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AudioTapError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return trAny(QStringLiteral("未知错误"));
}

bool SessionLifecycle::isCaptureUnavailable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AudioTapError& e) {
        // An unreachable sound server, or a failure at the monitor lookup step, counts as capture
        // being unavailable.
        return e.kind() == AudioTapError::Kind::ServerUnreachable || e.step() == AudioTapError::stepFindMonitor;
    } catch (...) {
    }
    return false;
}

void SessionLifecycle::failStart(std::exception_ptr error)
{
    CaptionState& s = m_state;
    // stop() without a reason leaves the status alone, and the failure status below then replaces
    // it.
    stop(std::nullopt);
    s.setVolatileEn({});
    s.setPendingEn({});
    const QString description = describe(error);
    s.extensionBridge().pushStartFailed(description);
    s.setCaptionsToExtension(false);
    s.setStatus(L10n::tr(QStringLiteral("启动失败：%@"), {description}));
    // When capture is unavailable the banner points to the sound settings; every other failure
    // offers a retry.
    if (isCaptureUnavailable(error)) {
        s.setErrorBanner(CaptionBanner{
            L10n::tr(QStringLiteral("听不到系统声音：无法连接声音服务（PulseAudio 或 PipeWire），或它没有提供默认输出的监听源。")),
            CaptionBanner::Severity::error, CaptionBanner::Action::openSettings});
    } else {
        s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("启动失败：%@"), {description}),
                                       CaptionBanner::Severity::error, CaptionBanner::Action::retry});
    }
    // The caption surface is shown so that the banner can be seen.
    s.surfaces().show();
}

void SessionLifecycle::stop(const std::optional<QString>& reason)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    // A second stop while the engine drains does nothing, and the first stop's completion stands.
    if (s.drainingTranscription())
        return;

    // The snapshot is taken before anything is reset, so the later hooks see the session as it
    // ended.
    StoppedSession stopped;
    stopped.generation = rt.sessionGen.current();
    stopped.meetingContextSnapshot = s.meetingSessionContext().selected;
    stopped.reason = reason;

    // The start task notices at its next step; resume, switch and restart
    // tasks notice through their session and epoch tickets.
    for (const auto& handler : m_onStopping)
        handler();
    if (m_startCancelled)
        *m_startCancelled = true;
    rt.resumeStart.inFlight = false;
    s.setResuming(false);

    s.translator().cancelAll();
    s.capture().stop();

    // This is read after capture has stopped but before running is cleared. Only a session that
    // reached running has its pending tail flushed.
    stopped.wasRunning = s.running();
    if (reason)
        s.setStatus(*reason);

    // From here on, start() refuses until runStop has finished draining.
    s.setDrainingTranscription(true);
    s.setRunning(false);
    s.setStarting(false);

    m_stopTask.hold(stopped.generation, runStop(stopped.generation, std::move(stopped)));
}

QCoro::Task<> SessionLifecycle::runStop(quint64 generation, StoppedSession stopped)
{
    std::weak_ptr<bool> alive = m_alive;
    try {
        // A failing drain is only logged, and the bookkeeping runs anyway.
        co_await m_state.transcriber().finish();
    } catch (const std::exception& e) {
        qCWarning(lcTranscribe) << "draining the transcription failed:" << e.what();
    }
    if (alive.expired())
        co_return;
    m_state.setDrainingTranscription(false);
    completeStop(stopped);
    m_stopTask.release(generation);
}

void SessionLifecycle::completeStop(const StoppedSession& stopped)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();

    rt.engineEpoch.advance(); // results of the stopped engine are dropped from now on
    if (stopped.wasRunning && m_hooks.flushPendingTail)
        m_hooks.flushPendingTail();

    // The meeting context goes back to none, and the translator goes back to the user's glossary
    // alone.
    MeetingSessionContext& context = s.meetingSessionContext();
    context.selected.reset();
    context.effectiveGlossary = s.glossary();
    s.calendarCoordinator().setSelectedContext(std::nullopt);
    s.translator().setGlossary(context.effectiveGlossary);

    // Advancing the session generation here makes late events and tasks of the ended session drop
    // their results.
    rt.sessionGen.advance();
    s.transcriber().stop();

    s.setRunning(false);
    s.setStarting(false);
    s.setSwitchingMeetingLanguage(false);
    s.setPaused(false);
    s.setPausedSince(std::nullopt);

    s.setInflight(0);
    s.setAudioLevel(0);
    s.setSilentTooLong(false);
    s.setAudioStalled(false);
    // The activity hook runs before the final transcript and summary hooks, which run last and in
    // that order.
    if (m_hooks.endActivity)
        m_hooks.endActivity();
    // The reason is set once more after the drain, so it is the status the session ends with.
    if (stopped.reason)
        s.setStatus(*stopped.reason);
    s.setVolatileEn({});
    s.setPendingEn({});
    s.setPendingDraft({});

    // The final transcript is started before the summary finalisation, which follows it.
    if (m_hooks.finalTranscript)
        m_hooks.finalTranscript(stopped);
    if (m_hooks.summaryFinalization)
        m_hooks.summaryFinalization(stopped);
}
