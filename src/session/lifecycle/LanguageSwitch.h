#pragma once
// Choosing the meeting language (the transcription locale) at any time: while
// idle it is stored (and its model fetched ahead when wanted), while paused it
// is stored and noted as a marker chunk, and while captions run live the
// engine restarts on the new locale, the uncut text is flushed and the switch
// is noted. A failed live switch stops the session and keeps the old locale;
// a switch overtaken by a stop stops only the engine run it started.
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

class LanguageSwitch {
public:
    LanguageSwitch(CaptionState& state, SessionLifecycle& lifecycle, EngineRuns& engineRuns,
                   CaptureRecovery& captureRecovery, ChunkFlow& flow);
    ~LanguageSwitch();
    LanguageSwitch(const LanguageSwitch&) = delete;
    LanguageSwitch& operator=(const LanguageSwitch&) = delete;

    void setTranscriptSaveHook(std::function<void()> hook) { m_scheduleSave = std::move(hook); }

    // False when refused: the same locale, or a start, resume or switch under way.
    bool selectMeetingLanguage(const QString& localeID);

private:
    // Appends the "switched to" marker when the timeline records a switch.
    void noteSwitch(const QString& localeID);
    QCoro::Task<> runSwitch(quint64 generation, quint64 epoch, QString localeID);

    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    EngineRuns& m_engineRuns;
    CaptureRecovery& m_captureRecovery;
    ChunkFlow& m_flow;
    std::function<void()> m_scheduleSave;
    EngineRestart m_restart;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
