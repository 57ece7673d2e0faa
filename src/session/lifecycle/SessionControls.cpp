/*
 * Turns the toggle and banner buttons into calls on the lifecycle, pause/resume, chunk flow and
 * placement parts it is given by reference. toggle() branches on the running, paused, resuming and
 * starting flags. retry() clears the banner and then chooses between a fresh start, requeueing
 * translations and a capture restart. The capture restart runs as a coroutine kept in
 * m_captureTask, which checks m_alive after its await to learn whether this object still exists.
 */
#include "session/lifecycle/SessionControls.h"

#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/chunks/ChunkFlow.h"
#include "session/lifecycle/CaptionPlacement.h"
#include "session/lifecycle/PauseResume.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/lifecycle/SoundSettings.h"
#include "session/ports/CaptionSurfaces.h"
#include "session/ports/CaptureSource.h"
#include "session/ports/ShellHooks.h"

SessionControls::SessionControls(CaptionState& state, SessionLifecycle& lifecycle, PauseResume& pauseResume,
                                 ChunkFlow& flow, CaptionPlacement& placement)
    : m_state(state)
    , m_lifecycle(lifecycle)
    , m_pauseResume(pauseResume)
    , m_flow(flow)
    , m_placement(placement)
{
}

// restartCapture holds only a weak copy of this flag, so once the object is gone it returns right
// after its await.
SessionControls::~SessionControls()
{
    *m_alive = false;
}

void SessionControls::toggle()
{
    CaptionState& s = m_state;
    if (s.running()) {
        // A paused session resumes, but a session whose resume is already under way is stopped
        // instead.
        if (s.paused() && !s.resuming()) {
            m_pauseResume.resume();
            return;
        }
        m_lifecycle.stop(trAny(QStringLiteral("已停止")));
        s.surfaces().hide();
        return;
    }
    if (s.starting()) {
        // A second toggle cancels a start in progress.
        m_lifecycle.stop(trAny(QStringLiteral("已停止")));
        s.surfaces().hide();
        return;
    }
    // start() refuses when a session runs or starts, when an earlier one is still winding down, or
    // when sign-in is missing.
    if (!m_lifecycle.start())
        return; // the refusal set its status
    s.surfaces().show();
    m_placement.applyPlacement(false, true);
}

void SessionControls::performBanner(CaptionBanner::Action action)
{
    switch (action) {
    case CaptionBanner::Action::login:
        m_state.shell().openMainWindow(m_state.mainSection());
        break;
    case CaptionBanner::Action::openSettings:
        SoundSettings::open(m_find, m_launch);
        break;
    case CaptionBanner::Action::retry:
        retry();
        break;
    case CaptionBanner::Action::chooseFolder:
        // The records folder is chosen on the settings page.
        m_state.shell().openMainWindow(MainSection::settings);
        break;
    }
}

void SessionControls::retry()
{
    CaptionState& s = m_state;
    // The banner is cleared first, so whichever path follows can put up its own.
    s.setErrorBanner(std::nullopt);
    // With no session running or starting, a retry is simply a start through toggle().
    if (!s.running() && !s.starting()) {
        toggle();
        return;
    }
    if (s.capture().isRunning()) {
        // Every unfinished translation gets fresh attempts and is queued
        // again, also the ones given up after their third failure.
        m_flow.retries().retryIncompleteChunks();
        return;
    }
    // The task carries the session generation of the click, so its result is dropped after a stop
    // or a new start.
    m_captureTask = restartCapture(s.runtime().sessionGen.current());
}

QCoro::Task<> SessionControls::restartCapture(quint64 generation)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    std::exception_ptr failure;
    try {
        co_await m_lifecycle.startCapture();
    } catch (...) {
        failure = std::current_exception();
    }
    // Both checks are needed: this object may have been destroyed, or the session may have changed
    // while capture was starting.
    if (alive.expired() || !s.runtime().sessionGen.isCurrent(generation))
        co_return;
    if (!failure) {
        s.setStatus(L10n::tr(QStringLiteral("音频已恢复")));
        co_return;
    }
    // A failed restart puts up a retry banner again, so the user can try once more.
    s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("音频仍无法捕获：%@"), {SessionLifecycle::describe(failure)}),
                                   CaptionBanner::Severity::error, CaptionBanner::Action::retry});
}
