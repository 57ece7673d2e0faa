#pragma once
// The caption text flow of a session put together: running text, chunk
// cutting, translation dispatch and retries, and the 0.2 s chunk timer that
// runs while the session runs.
//
// Later steps of the flow (transcript saves, the summary hand-off, the
// extension mirror) register as Hooks; until they do, nothing happens there.
//
// Main thread only.
#include "session/chunks/ChunkCutter.h"
#include "session/chunks/ClosingTranslations.h"
#include "session/chunks/RunningText.h"
#include "session/chunks/TranslationDispatch.h"
#include "session/chunks/TranslationRetries.h"

#include "foundation/Generation.h"

#include <QSet>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;

class ChunkFlow {
public:
    struct Hooks {
        std::function<void()> scheduleTranscriptSave;
        // The chunk timer's summary step.
        std::function<void()> summaryTick;
        // Chunks withdrawn by a revision leave the summary.
        std::function<void(const QSet<QUuid>&)> retractSummarySegments;
        // A chunk was cut or its translation completed (extension mirror).
        std::function<void(const CaptionChunk&, qsizetype index)> pushChunk;
        // The uncut text changed (extension mirror).
        std::function<void(const QString&)> pushPending;
        // A translation completed (summary hand-off).
        std::function<void(const CaptionChunk&)> chunkTranslated;
        // Whether an engine restart or capture recovery is under way.
        std::function<bool()> recovering;
    };

    explicit ChunkFlow(CaptionState& state);
    ~ChunkFlow();
    ChunkFlow(const ChunkFlow&) = delete;
    ChunkFlow& operator=(const ChunkFlow&) = delete;

    void setHooks(Hooks hooks);

    // A session began running: attempts of earlier sessions are forgotten and
    // the chunk timer starts.
    void sessionStarted();
    void startTimer();
    void stopTimer();

    RunningText& text() { return m_text; }
    ChunkCutter& cutter() { return m_cutter; }
    TranslationDispatch& dispatch() { return m_dispatch; }
    TranslationRetries& retries() { return m_retries; }
    ClosingTranslations& closing() { return m_closing; }

private:
    QCoro::Task<> runTimer(Generation::Ticket ticket);

    CaptionState& m_state;
    Hooks m_hooks;
    RunningText m_text;
    TranslationDispatch m_dispatch;
    TranslationRetries m_retries;
    ChunkCutter m_cutter;
    ClosingTranslations m_closing;
    Generation m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
