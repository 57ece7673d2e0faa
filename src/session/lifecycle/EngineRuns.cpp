/*
 * Turns the running session's transcription events into running text and restarts a failed engine
 * stream. The constructor installs handle() as the lifecycle's event sink, cancels a restart when
 * the session stops, and reports a pending restart through the recovery probe. A failure holds
 * runRestart() in the runtime's restartTask, keyed by session generation, with its own cancel
 * flag; cancelRestart() sets that flag and releases the task. Chunking steps go through TextHooks,
 * and each one is skipped while it is unset.
 */
#include "session/lifecycle/EngineRuns.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/chunks/RunningText.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/Transcriber.h"


EngineRuns::EngineRuns(CaptionState& state, SessionLifecycle& lifecycle)
    : m_state(state)
    , m_lifecycle(lifecycle)
{
    m_lifecycle.setEventSink([this](const TranscriptEvent& event, quint64 generation) { handle(event, generation); });
    std::weak_ptr<bool> alive = m_alive;
    m_lifecycle.addStoppingHandler([this, alive] {
        if (!alive.expired())
            cancelRestart();
    });
    // Once this object is gone the probe reports no restart.
    m_lifecycle.addRecoveryProbe([this, alive] { return !alive.expired() && restartUnderWay(); });
}

EngineRuns::~EngineRuns()
{
    *m_alive = false;
    // Clearing the sink keeps the lifecycle from calling handle() on a destroyed object.
    m_lifecycle.setEventSink({});
}

bool EngineRuns::restartUnderWay() const
{
    // A restart counts as under way exactly while restartTask has an owner: handleFailure holds
    // it, and runRestart or cancelRestart releases it.
    return m_state.runtime().restartTask.owner().has_value();
}

void EngineRuns::cancelRestart()
{
    if (m_restartCancelled)
        *m_restartCancelled = true;
    OwnedTask& task = m_state.runtime().restartTask;
    if (const auto owner = task.owner())
        task.release(*owner);
}

void EngineRuns::handle(const TranscriptEvent& event, quint64 generation)
{
    CaptionState& s = m_state;
    const bool current = s.runtime().sessionGen.isCurrent(generation);
    // While running or starting, only the current generation's events count. Otherwise only a
    // current session that is still draining transcription takes events.
    if ((s.running() || s.starting()) && !current)
        return;
    if (!s.running() && !s.starting() && !(current && s.drainingTranscription()))
        return;
    if (s.paused() || s.switchingMeetingLanguage())
        return;

    switch (event.kind) {
    case TranscriptEvent::Kind::Volatile:
        s.setVolatileEn(event.text);
        call(m_hooks.refreshPending);
        break;
    case TranscriptEvent::Kind::Finalized:
        // Listeners get the raw final text before applyFinal trims it.
        Q_EMIT s.finalHeard(event.text, event.audioFrom, event.audioTo);
        applyFinal(event.text);
        break;
    case TranscriptEvent::Kind::Error:
        handleFailure(event.text);
        break;
    case TranscriptEvent::Kind::AudioSkipped:
        // The audio dropped in a stretch the decoder fell behind (when it
        // caught up, or so far while the stretch lasts); the text and the
        // record keep only what was heard.
        RunningStatus::warn(s, L10n::tr(QStringLiteral("解码跟不上，已跳过 %@ 秒音频"),
                                        {QString::number(event.skippedSeconds, 'f', 1)}));
        break;
    }
}

void EngineRuns::applyFinal(const QString& text)
{
    CaptionState& s = m_state;
    // Example: committed "hello" and final " world " give "hello world". With nothing committed
    // yet they give just "world".
    const QString trimmed = RunningText::trimmed(text).toString();
    const QString committed = s.committedEn();
    // A blank final adds nothing (not even a separating space).
    if (!trimmed.isEmpty())
        s.setCommittedEn(committed.isEmpty() ? trimmed : committed + u' ' + trimmed);
    s.setVolatileEn({});
    call(m_hooks.refreshPending);
    // While draining, no new chunks are cut, but the committed text is still trimmed.
    if (!s.drainingTranscription())
        call(m_hooks.tickChunks);
    call(m_hooks.trimCommitted);
    call(m_hooks.refreshPending);
}

void EngineRuns::handleFailure(const QString& text)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    // A second failure while a restart is pending is ignored, as is any failure while paused or
    // not running.
    if (!s.running() || s.paused() || restartUnderWay())
        return;

    const QDateTime now = s.clock().now();
    // Example: previous restart at 10:00:00 and a failure at 10:00:20 is 20000 ms, under 30000, so
    // the session stops. A failure at 10:00:40 restarts again.
    if (rt.lastRestartAt && rt.lastRestartAt->msecsTo(now) < qint64(repeatedFailureWindow * 1000)) {
        s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("转写引擎反复中断：%@"), {text}),
                                       CaptionBanner::Severity::error, CaptionBanner::Action::retry});
        m_lifecycle.stop(L10n::tr(QStringLiteral("转写中断")));
        return;
    }

    // The hypothesis on screen may already have been cut into chunks: keep its
    // words instead of letting the failed run withdraw them.
    if (!s.volatileEn().isEmpty())
        applyFinal(s.volatileEn());

    rt.lastRestartAt = now;
    rt.engineRestarts += 1;
    s.setStatus(L10n::tr(QStringLiteral("转写重连中…")));
    const quint64 epoch = rt.engineEpoch.advance().value(); // the failed run's remaining events are dropped
    const quint64 generation = rt.sessionGen.current();
    // The coroutine keeps its own copy; replacing the member means a later cancelRestart() reaches
    // this restart only.
    m_restartCancelled = std::make_shared<bool>(false);
    rt.restartTask.hold(generation, runRestart(generation, epoch, text, m_restartCancelled));
    call(m_hooks.refreshPending);
}

QCoro::Task<> EngineRuns::runRestart(quint64 generation, quint64 epoch, QString failure,
                                     std::shared_ptr<bool> cancelled)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    Transcriber& engine = s.transcriber();
    auto usable = [&s] { return !s.paused() && !s.switchingMeetingLanguage() && !s.resuming(); };
    auto sameSession = [&s, generation] { return s.running() && s.runtime().sessionGen.isCurrent(generation); };

    // The failed engine stops before the delay. The restart goes ahead only if, after the delay,
    // the same session still runs, no cancel came, and no pause, switch or resume began.
    engine.stop();
    co_await s.clock().sleepFor(restartDelay);
    if (alive.expired())
        co_return;
    if (sameSession() && !*cancelled && usable()) {
        bool failed = false;
        Transcriber::RunToken run = 0;
        try {
            auto handler = m_lifecycle.eventHandler(generation, epoch);
            run = co_await engine.startRun(s.localeID(), std::move(handler));
        } catch (...) {
            failed = true;
        }
        if (alive.expired())
            co_return;
        // A start that threw for the current session with no cancel stops the session with a retry
        // banner. A run that started although a cancel came is stopped again.
        if (failed || *cancelled) {
            if (failed && !*cancelled && s.runtime().sessionGen.isCurrent(generation)) {
                s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("转写引擎中断：%@"), {failure}),
                                               CaptionBanner::Severity::error, CaptionBanner::Action::retry});
                m_lifecycle.stop(L10n::tr(QStringLiteral("转写中断")));
            } else if (*cancelled && !failed) {
                engine.stopRun(run);
            }
        } else if (!sameSession() || !usable()) {
            engine.stopRun(run);
        } else {
            RunningStatus::show(s);
        }
    }
    // Pairs with the hold in handleFailure, and happens only while that generation is still
    // current.
    if (s.runtime().sessionGen.isCurrent(generation))
        s.runtime().restartTask.release(generation);
}
