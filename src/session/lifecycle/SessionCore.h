#pragma once
// The running parts of a caption session put together on the session object:
// start and stop, engine runs and restarts, capture recovery, the level poll
// and the activity token. A successful start takes the activity token and
// starts the level poll; the end of the session releases the token.
//
// Main thread only.
#include "session/lifecycle/ActivityToken.h"
#include "session/lifecycle/AudioHealth.h"
#include "session/lifecycle/CaptureRecovery.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/SessionLifecycle.h"

#include <memory>

class CaptionState;

class SessionCore {
public:
    // `activity` defaults to the system bus's logind.
    explicit SessionCore(CaptionState& state, std::unique_ptr<ActivityToken> activity = nullptr);
    ~SessionCore();

    bool start() { return m_lifecycle.start(); }
    void stop(const std::optional<QString>& reason) { m_lifecycle.stop(reason); }
    // The later steps of the end of a session; releasing the token is kept.
    void setCompletionHooks(SessionLifecycle::CompletionHooks hooks);

    SessionLifecycle& lifecycle() { return m_lifecycle; }
    EngineRuns& engineRuns() { return m_engineRuns; }
    CaptureRecovery& captureRecovery() { return m_captureRecovery; }
    AudioHealth& audioHealth() { return m_audioHealth; }
    ActivityToken& activity() { return *m_activity; }

private:
    SessionLifecycle m_lifecycle;
    EngineRuns m_engineRuns;
    CaptureRecovery m_captureRecovery;
    AudioHealth m_audioHealth;
    std::unique_ptr<ActivityToken> m_activity;
};
