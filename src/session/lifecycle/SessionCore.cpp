/*
 * Builds every session part over one CaptionState and wires them together with callbacks. The
 * constructor registers what a successful start, a stop, a translation failure and each chunk step
 * trigger, then installs the default end-of-session hooks. The destructor detaches the lifecycle
 * and engine hooks that capture this. setCompletionHooks lets a caller replace the later end
 * steps, while the extension notice and the token release stay in place.
 */
#include "session/lifecycle/SessionCore.h"

#include "session/CaptionState.h"
#include "session/lifecycle/ExtensionBridge.h"

// Members are built in declaration order, so m_lifecycle, m_engineRuns, m_captureRecovery and
// m_chunkFlow exist before the parts that take references to them.
SessionCore::SessionCore(CaptionState& state, std::unique_ptr<ActivityToken> activity)
    : m_state(state)
    , m_lifecycle(state)
    , m_engineRuns(state, m_lifecycle)
    , m_captureRecovery(state, m_lifecycle)
    , m_audioHealth(state, m_lifecycle)
    , m_chunkFlow(state)
    , m_pauseResume(state, m_lifecycle, m_engineRuns, m_captureRecovery, m_chunkFlow)
    , m_languageSwitch(state, m_lifecycle, m_engineRuns, m_captureRecovery, m_chunkFlow)
    , m_placement(state)
    , m_controls(state, m_lifecycle, m_pauseResume, m_chunkFlow, m_placement)
    , m_transcript(state)
    , m_summaryFeed(state,
                    [this] {
                        CaptionState& s = m_state;
                        // The transcript path is asked for only when the summary needs it. It is
                        // built from the current chunks, the session start (an invalid QDateTime
                        // when there is none) and the selected meeting.
                        return m_transcript.ensureTranscriptPath(s.chunks(), s.sessionStartedAt().value_or(QDateTime()),
                                                                 s.meetingSessionContext().selected);
                    })
    , m_ending(state, m_transcript)
    , m_activity(activity ? std::move(activity) : std::make_unique<ActivityToken>())
{
    // A successful start takes the activity token and starts the level poll and the chunk timer.
    // The generation argument is not used.
    m_lifecycle.setStartedHandler([this](quint64) {
        m_activity->begin(QStringLiteral("Live captions"));
        m_audioHealth.startPolling();
        m_chunkFlow.sessionStarted();
    });
    m_lifecycle.addStoppingHandler([this] { m_chunkFlow.stopTimer(); });
    m_lifecycle.setTranslationFailureHandler(
        [this](const TranslateFailure& failure) { m_chunkFlow.retries().handleFailure(failure); });
    m_engineRuns.setTextHooks({
        [this] { m_chunkFlow.text().refreshPending(); },
        [this] { m_chunkFlow.cutter().tickChunks(); },
        [this] { m_chunkFlow.text().trimCommitted(); },
    });
    ChunkFlow::Hooks flow;
    flow.recovering = [this] { return m_lifecycle.recoveryUnderWay(); };
    ExtensionBridge* bridge = &state.extensionBridge();
    flow.pushChunk = [bridge](const CaptionChunk& chunk, qsizetype index) { bridge->pushChunk(chunk, index); };
    flow.pushPending = [bridge](const QString& text) { bridge->pushPending(text); };
    flow.scheduleTranscriptSave = [this] { m_transcript.scheduleTranscriptSave(); };
    flow.summaryTick = [this] { m_summaryFeed.queueTranslatedChunks(m_state.clock().now()); };
    flow.retractSummarySegments = [this](const QSet<QUuid>& ids) { m_summaryFeed.retract(ids); };
    // A completed translation is handed to the summary and saved (the save is
    // throttled), so the file never lags the captions by more than about 10 s.
    flow.chunkTranslated = [this](const CaptionChunk&) {
        m_summaryFeed.queueTranslatedChunks(m_state.clock().now());
        m_transcript.scheduleTranscriptSave();
    };
    m_chunkFlow.setHooks(std::move(flow));
    m_pauseResume.setTranscriptSaveHook([this] { m_transcript.scheduleTranscriptSave(); });
    m_languageSwitch.setTranscriptSaveHook([this] { m_transcript.scheduleTranscriptSave(); });
    // Even an empty set gets the token release and the default flush, transcript and summary
    // steps.
    setCompletionHooks({});
}

SessionCore::~SessionCore()
{
    // These handlers capture this, so clearing them keeps the lifecycle and engine runs from
    // calling back into a destroyed core.
    m_lifecycle.setStartedHandler({});
    m_lifecycle.setCompletionHooks({});
    m_lifecycle.setTranslationFailureHandler({});
    m_engineRuns.setTextHooks({});
}

void SessionCore::setCompletionHooks(SessionLifecycle::CompletionHooks hooks)
{
    auto ownEnd = std::move(hooks.endActivity);
    CaptionState* state = &m_state;
    // The extension is told that captions stopped, and the token is released, before any caller's
    // own end step runs.
    hooks.endActivity = [this, state, ownEnd] {
        state->extensionBridge().pushStopped();
        state->setCaptionsToExtension(false);
        m_activity->end();
        if (ownEnd)
            ownEnd();
    };
    // Each step a caller leaves empty falls back to this core's own; a step the caller fills
    // replaces it.
    if (!hooks.flushPendingTail)
        hooks.flushPendingTail = [this] { m_chunkFlow.cutter().flushPendingTail(false); };
    if (!hooks.finalTranscript)
        hooks.finalTranscript = [this](const SessionLifecycle::StoppedSession& stopped) {
            m_ending.finalTranscript(stopped);
        };
    if (!hooks.summaryFinalization)
        hooks.summaryFinalization = [this](const SessionLifecycle::StoppedSession& stopped) {
            m_ending.summaryFinalization(stopped);
        };
    m_lifecycle.setCompletionHooks(std::move(hooks));
}
