#pragma once
// Transcription events of the running session and the restart of a failed
// engine run.
//
// Events reach handle() only through the filter of SessionLifecycle (their
// session generation and engine epoch still current). Volatile text replaces
// the running hypothesis, final text is appended to the committed text, and a
// stream failure restarts the engine 0.6 s later - unless the previous restart
// began less than 30 s ago, in which case the session stops with a banner.
// Before a restart the hypothesis on screen is committed, so words already
// shown are not withdrawn with the failed run. Audio the decoder dropped while
// it was behind is reported on the status line in seconds: once per stretch,
// and while a long stretch lasts; the report is a warning that the running
// status leaves in place until it could be read (RunningStatus).
//
// The chunking of the running text belongs to chunk dispatch: it registers
// its steps as TextHooks (until it does, nothing happens at those steps).
//
// Main thread only.
#include "pipeline/speech/TranscriptEvent.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;

class EngineRuns {
public:
    struct TextHooks {
        std::function<void()> refreshPending;
        std::function<void()> tickChunks;
        std::function<void()> trimCommitted;
    };
    static constexpr std::chrono::milliseconds restartDelay{600};
    static constexpr double repeatedFailureWindow = 30.0; // seconds since the previous restart

    // Registers itself as `lifecycle`'s event sink and stop observer.
    EngineRuns(CaptionState& state, SessionLifecycle& lifecycle);
    ~EngineRuns();
    EngineRuns(const EngineRuns&) = delete;
    EngineRuns& operator=(const EngineRuns&) = delete;

    void setTextHooks(TextHooks hooks) { m_hooks = std::move(hooks); }

    // One event of session `generation`'s engine.
    void handle(const TranscriptEvent& event, quint64 generation);
    // Cancels and clears a restart under way (stop, pause, resume, switch).
    void cancelRestart();
    bool restartUnderWay() const;

private:
    void applyFinal(const QString& text);
    void handleFailure(const QString& text);
    QCoro::Task<> runRestart(quint64 generation, quint64 epoch, QString failure, std::shared_ptr<bool> cancelled);
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    TextHooks m_hooks;
    std::shared_ptr<bool> m_restartCancelled;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
