#pragma once
// Cutting the running text into caption chunks: the chunk timer's tick (at
// most one cut, by the chunk cut rules, then its translation is requested or
// queued) and the flush of the whole uncut tail at a pause, a language switch
// or the end of a session.
//
// A cut that holds only whitespace or punctuation is consumed without a chunk,
// so the cutting never stalls in front of a long run without spaces. Every cut
// is recorded in the source ledger, so a revision of its text rewinds the cut.
//
// A chunk is stamped with the time its first character was first heard (the
// pending-text clock), not with the time of its cut.
//
// Main thread only.
#include <QString>
#include <QUuid>
#include <functional>

class CaptionState;
class RunningText;
class TranslationDispatch;
class TranslationRetries;
struct CaptionChunk;

class ChunkCutter {
public:
    struct Hooks {
        // After the retry pass of every tick (the summary hand-off).
        std::function<void()> tick;
        // A chunk was cut and appended (transcript save, extension mirror).
        std::function<void(const CaptionChunk&, qsizetype index)> cut;
        // The end of a session cut a piece of text that had been on screen
        // with a translation: the record still owes it one.
        std::function<void(const QUuid&)> owed;
    };

    ChunkCutter(CaptionState& state, RunningText& text, TranslationDispatch& dispatch, TranslationRetries& retries);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void tickChunks();
    void flushPendingTail(bool translate);
    // Requests the translation of a chunk now, or queues it (held, or the
    // in-flight limit reached).
    void dispatch(const QUuid& id, const QString& piece);

private:

    CaptionState& m_state;
    RunningText& m_text;
    TranslationDispatch& m_dispatch;
    TranslationRetries& m_retries;
    Hooks m_hooks;
};
