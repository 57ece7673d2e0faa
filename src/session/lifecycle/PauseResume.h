#pragma once
// The user's pause and resume of a running session.
//
// A pause stops capture and the engine, turns the uncut text into chunks that
// are translated, and keeps the captions on screen. A resume notes the pause's
// length as a marker chunk, starts the engine and then capture for a fresh
// running text; only one resume runs at a time, and a resume whose session was
// stopped or replaced meanwhile stops the engine run it started, and only that.
//
// Main thread only.
#include "session/lifecycle/EngineRestart.h"

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;
class EngineRuns;
class CaptureRecovery;
class ChunkFlow;

class PauseResume {
public:
    PauseResume(CaptionState& state, SessionLifecycle& lifecycle, EngineRuns& engineRuns,
                CaptureRecovery& captureRecovery, ChunkFlow& flow);
    ~PauseResume();
    PauseResume(const PauseResume&) = delete;
    PauseResume& operator=(const PauseResume&) = delete;

    // A transcript save after the pause and its flush (the transcript's owner).
    void setTranscriptSaveHook(std::function<void()> hook) { m_scheduleSave = std::move(hook); }

    // False when refused: not running, or paused, switching or resuming already.
    bool pause();
    // False when refused: not running, not paused, switching, or a resume is
    // already under way.
    bool resume();

    // The whole minutes of a pause of `seconds`, rounded, at least 1.
    static int pauseMinutes(double seconds);

private:
    QCoro::Task<> runResume(quint64 generation, quint64 epoch);

    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    EngineRuns& m_engineRuns;
    CaptureRecovery& m_captureRecovery;
    ChunkFlow& m_flow;
    std::function<void()> m_scheduleSave;
    EngineRestart m_restart;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
