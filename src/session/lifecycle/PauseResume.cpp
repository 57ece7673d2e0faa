/*
 * Pauses and resumes a running session. pause() works synchronously: it cancels engine restarts
 * and capture recovery, marks the pause and advances the engine epoch. It then stops capture,
 * flushes the uncut tail into chunks, stops the engine and clears the live text and audio flags.
 * resume() sets the in-flight and resuming flags, advances the epoch, appends a pause-length
 * marker and holds runResume() in resumeTask by generation. runResume() restarts on the current
 * locale through the shared EngineRestart and clears paused only when engine and capture run.
 */
#include "session/lifecycle/PauseResume.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "pipeline/audio/AudioMeter.h"
#include "session/CaptionState.h"
#include "session/chunks/ChunkFlow.h"
#include "session/lifecycle/CaptureRecovery.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/CaptureSource.h"

#include <cmath>

PauseResume::PauseResume(CaptionState& state, SessionLifecycle& lifecycle, EngineRuns& engineRuns,
                         CaptureRecovery& captureRecovery, ChunkFlow& flow)
    : m_state(state)
    , m_lifecycle(lifecycle)
    , m_engineRuns(engineRuns)
    , m_captureRecovery(captureRecovery)
    , m_flow(flow)
    , m_restart(state, lifecycle)
{
}

PauseResume::~PauseResume()
{
    *m_alive = false;
}

int PauseResume::pauseMinutes(double seconds)
{
    // Rounds half up, at least 1. Examples: 89 s gives floor(1.98) = 1; 90 s gives 2; 10 s gives
    // 0, clamped to 1.
    return std::max(1, int(std::floor(seconds / 60.0 + 0.5)));
}

bool PauseResume::pause()
{
    CaptionState& s = m_state;
    if (!s.running() || s.paused() || s.switchingMeetingLanguage() || s.resuming())
        return false;
    m_engineRuns.cancelRestart();
    m_captureRecovery.cancel();
    s.setPaused(true);
    s.setPausedSince(s.clock().now());
    s.runtime().engineEpoch.advance(); // later results of the stopped engine are dropped

    // Capture stops before the flush so no audio arrives after the tail is cut, and the engine
    // stops last.
    s.capture().stop();
    m_flow.cutter().flushPendingTail(true);
    s.transcriber().stop();

    s.setVolatileEn({});
    s.setPendingEn({});
    s.setAudioLevel(0);
    s.setSilentTooLong(false);
    s.setAudioStalled(false);
    s.setStatus(L10n::tr(QStringLiteral("已暂停")));
    if (m_scheduleSave)
        m_scheduleSave();
    return true;
}

bool PauseResume::resume()
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    if (!s.running() || !s.paused() || s.switchingMeetingLanguage() || rt.resumeStart.inFlight)
        return false;
    // Guards against a second resume until this one's coroutine clears it.
    rt.resumeStart.inFlight = true;
    m_engineRuns.cancelRestart();
    s.setResuming(true);

    const quint64 epoch = rt.engineEpoch.advance().value();
    const quint64 generation = rt.sessionGen.current();
    // Without a recorded pause start the pause counts as 0 s, which pauseMinutes still shows as 1
    // minute.
    const double pausedFor = s.pausedSince() ? double(s.pausedSince()->msecsTo(s.clock().now())) / 1000.0 : 0.0;
    s.setPausedSince(std::nullopt);
    s.appendChunk(CaptionChunk::marker(L10n::tr(QStringLiteral("（暂停了 %@ 分钟）"), {pauseMinutes(pausedFor)}),
                                       s.clock().now(), s.clock().uptime()));
    m_flow.text().resetText();
    s.setStatus(L10n::tr(QStringLiteral("继续中…")));

    rt.resumeTask.hold(generation, runResume(generation, epoch));
    return true;
}

QCoro::Task<> PauseResume::runResume(quint64 generation, quint64 epoch)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    const auto sameSession = [&s, generation] { return s.runtime().sessionGen.isCurrent(generation); };
    const std::optional<EngineRestart::Outcome> outcome = co_await m_restart.run(
        s.localeID(), generation, epoch, [&s, sameSession] { return s.running() && sameSession(); },
        [&s] { s.meter().reset(); });
    if (!outcome || alive.expired())
        co_return;

    // On a cancel or a failure, paused stays set; a failure of the current session also stops it.
    if (outcome->ran) {
        s.setPaused(false);
        if (s.running() && !s.paused() && !s.switchingMeetingLanguage())
            RunningStatus::show(s);
    } else if (outcome->failure && !outcome->cancelled && sameSession()) {
        s.setErrorBanner(CaptionBanner{
            L10n::tr(QStringLiteral("无法继续：%@"), {SessionLifecycle::describe(outcome->failure)}),
            CaptionBanner::Severity::error, CaptionBanner::Action::retry});
        m_lifecycle.stop(L10n::tr(QStringLiteral("继续失败，已停止")));
    }
    // Only the current session's flags and task are cleared; a stopped or replaced session leaves
    // them alone.
    if (sameSession()) {
        s.runtime().resumeStart.inFlight = false;
        s.setResuming(false);
        s.runtime().resumeTask.release(generation);
    }
}
