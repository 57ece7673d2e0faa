#pragma once
// Starting and stopping a caption session on the session object: the refusals,
// the resets, the start task (engine, then capture), a failed start's status and
// banner, and the stop that drains the engine before the end-of-session
// bookkeeping (completeStop).
//
// completeStop performs the session-state steps itself; the pending-text flush,
// the final transcript and the summary finalisation are named hook points that
// their owners register (until they do, nothing happens at those steps).
//
// Main thread only.
#include "calendar/MeetingContext.h"
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "pipeline/translation/exchange/TranslateFailure.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class CaptionState;
struct TranscriptEvent;

class SessionLifecycle {
public:
    // What completeStop hands to its later steps.
    struct StoppedSession {
        quint64 generation = 0;
        std::optional<MeetingContext> meetingContextSnapshot;
        bool wasRunning = false;
        std::optional<QString> reason;
    };
    struct CompletionHooks {
        // The remaining pending text becomes chunks (no translation requests).
        std::function<void()> flushPendingTail;
        // Starts the final transcript write of the stopped session.
        std::function<void(const StoppedSession&)> finalTranscript;
        // Starts the summary finalisation (after the final transcript).
        std::function<void(const StoppedSession&)> summaryFinalization;
        // Ends the activity token held while captions ran.
        std::function<void()> endActivity;
    };
    // Applies one transcription event of session `generation` (filtered already).
    using EventSink = std::function<void(const TranscriptEvent& event, quint64 generation)>;

    explicit SessionLifecycle(CaptionState& state);
    ~SessionLifecycle();
    SessionLifecycle(const SessionLifecycle&) = delete;
    SessionLifecycle& operator=(const SessionLifecycle&) = delete;

    void setCompletionHooks(CompletionHooks hooks) { m_hooks = std::move(hooks); }
    void setEventSink(EventSink sink) { m_eventSink = std::move(sink); }
    // Where the translator's failures go (chunk dispatch owns them).
    void setTranslationFailureHandler(std::function<void(const TranslateFailure&)> handler)
    {
        m_onTranslationFailure = std::move(handler);
    }
    // Called by stop() before anything else winds down (restarts, recoveries).
    void addStoppingHandler(std::function<void()> handler) { m_onStopping.push_back(std::move(handler)); }
    // Whether an engine restart or capture recovery is under way: the
    // translator's status then does not replace the reconnecting status.
    void addRecoveryProbe(std::function<bool()> probe) { m_recoveryProbes.push_back(std::move(probe)); }
    bool recoveryUnderWay() const;
    // Called after a successful start (chunk timer, activity token, ...).
    void setStartedHandler(std::function<void(quint64 generation)> handler) { m_onStarted = std::move(handler); }

    // True when a start task was launched; false when refused (the refusal's
    // status, hint and navigation are already applied).
    bool start();
    // Ends the session for the user at once and drains the engine; `reason` is
    // an already translated status text, or none to leave the status alone.
    void stop(const std::optional<QString>& reason);
    // A failed engine or capture start: stop, then the status and the banner.
    void failStart(std::exception_ptr error);

    // The transcription event filter every engine run installs: applies an event
    // only while `generation` and `epoch` are both still current.
    std::function<void(const TranscriptEvent&)> eventHandler(quint64 generation, quint64 epoch);

    // Completes once the stop task (if any) has ended.
    QCoro::Task<> stopFinished() const { return m_stopTask.finished(); }

    // A translated description of a start error; whether it means capture
    // could not reach the sound server or its output monitor.
    static QString describe(std::exception_ptr error);
    static bool isCaptureUnavailable(std::exception_ptr error);

    // Starts capture feeding the engine and the level meter (a fresh IO block).
    QCoro::Task<> startCapture();

private:
    QCoro::Task<> runStart(quint64 generation, quint64 epoch, std::shared_ptr<bool> cancelled);
    QCoro::Task<> runStop(quint64 generation, StoppedSession stopped);
    void completeStop(const StoppedSession& stopped);

    CaptionState& m_state;
    CompletionHooks m_hooks;
    EventSink m_eventSink;
    std::function<void(const TranslateFailure&)> m_onTranslationFailure;
    std::function<void(quint64)> m_onStarted;
    std::vector<std::function<void()>> m_onStopping;
    std::vector<std::function<bool()>> m_recoveryProbes;
    std::shared_ptr<bool> m_startCancelled; // of the start task in flight
    OwnedTask m_stopTask;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
