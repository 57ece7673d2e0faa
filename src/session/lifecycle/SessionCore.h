#pragma once
// The running parts of a caption session put together on the session object:
// start and stop, engine runs and restarts, capture recovery, the level poll,
// the caption text flow, pause and resume, the meeting-language switch, the
// toggle and banner actions, the caption placement, the activity token and the
// meeting record (transcript saves, the summary hand-over, the end of the
// record at stop). A successful start takes the activity token and starts the
// level poll and the chunk timer; the end of the session flushes the uncut
// text into chunks, releases the token, writes the final transcript and then
// finalises the summary.
//
// Main thread only.
#include "session/chunks/ChunkFlow.h"
#include "session/lifecycle/ActivityToken.h"
#include "session/lifecycle/AudioHealth.h"
#include "session/lifecycle/CaptionPlacement.h"
#include "session/lifecycle/CaptureRecovery.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/LanguageSwitch.h"
#include "session/lifecycle/PauseResume.h"
#include "session/lifecycle/SessionControls.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/transcript/MeetingSummaryFeed.h"
#include "session/transcript/SessionEnding.h"
#include "session/transcript/TranscriptSaver.h"

#include <memory>

class CaptionState;

class SessionCore {
public:
    // `activity` defaults to the system bus's logind.
    explicit SessionCore(CaptionState& state, std::unique_ptr<ActivityToken> activity = nullptr);
    ~SessionCore();

    bool start() { return m_lifecycle.start(); }
    void stop(const std::optional<QString>& reason) { m_lifecycle.stop(reason); }
    // The later steps of the end of a session; releasing the token is kept, and
    // each step left empty gets the session's own.
    void setCompletionHooks(SessionLifecycle::CompletionHooks hooks);

    SessionLifecycle& lifecycle() { return m_lifecycle; }
    EngineRuns& engineRuns() { return m_engineRuns; }
    CaptureRecovery& captureRecovery() { return m_captureRecovery; }
    AudioHealth& audioHealth() { return m_audioHealth; }
    ChunkFlow& chunkFlow() { return m_chunkFlow; }
    PauseResume& pauseResume() { return m_pauseResume; }
    LanguageSwitch& languageSwitch() { return m_languageSwitch; }
    CaptionPlacement& placement() { return m_placement; }
    SessionControls& controls() { return m_controls; }
    ActivityToken& activity() { return *m_activity; }
    TranscriptSaver& transcript() { return m_transcript; }
    MeetingSummaryFeed& summaryFeed() { return m_summaryFeed; }
    SessionEnding& ending() { return m_ending; }

private:
    CaptionState& m_state;
    SessionLifecycle m_lifecycle;
    EngineRuns m_engineRuns;
    CaptureRecovery m_captureRecovery;
    AudioHealth m_audioHealth;
    ChunkFlow m_chunkFlow;
    PauseResume m_pauseResume;
    LanguageSwitch m_languageSwitch;
    CaptionPlacement m_placement;
    SessionControls m_controls;
    TranscriptSaver m_transcript;
    MeetingSummaryFeed m_summaryFeed;
    SessionEnding m_ending;
    std::unique_ptr<ActivityToken> m_activity;
};
