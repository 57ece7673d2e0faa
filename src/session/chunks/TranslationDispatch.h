#pragma once
// The translation of single chunks: whether a chunk is sent now, reuses the
// translation of a repeated acknowledgement or waits in the retry queue; the
// request itself; and its streamed deltas and completion.
//
// Deltas and completions are applied on the main thread in events of their
// own, and only while their session generation and attempt are still the
// chunk's current ones: results of a stopped session, of a withdrawn chunk or
// of a superseded attempt change nothing. A failed attempt (including an empty
// final translation) backs off 2^attempts seconds in the retry queue.
//
// A translation sent at the end of a session (sendNow) completes its row and
// nothing else: the session it was sent for no longer runs, so the running
// session's hooks (the extension mirror, the summary hand-off, the periodic
// save, the retry pass) and its status are left alone. The stop's final save
// and final summary read the row.
//
// Main thread only.
#include "pipeline/translation/TranslationTiming.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

class CaptionState;
struct CaptionChunk;

class TranslationDispatch {
public:
    static constexpr int maxInFlight = 3;

    struct Hooks {
        // A chunk's translation completed (summary hand-off, extension mirror).
        std::function<void(const CaptionChunk&, qsizetype index)> completed;
        // A completion by reuse changed the transcript.
        std::function<void()> scheduleTranscriptSave;
        // A retry pass (after a completion while chunks wait).
        std::function<void()> retryPass;
        // Whether an engine restart or capture recovery is under way.
        std::function<bool()> recovering;
    };

    explicit TranslationDispatch(CaptionState& state);
    ~TranslationDispatch();
    TranslationDispatch(const TranslationDispatch&) = delete;
    TranslationDispatch& operator=(const TranslationDispatch&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void requestTranslation(const QUuid& id, const QString& text);
    // Sends at once, past the in-flight limit and the retry queue (the end of
    // a session); nothing for an unknown or complete chunk.
    void sendNow(const QUuid& id, const QString& text);
    // Cancels the requests of withdrawn chunks and forgets their attempts.
    void withdraw(const QSet<QUuid>& ids);
    // Forgets every attempt (a session start).
    void reset();

    // Whether new requests must wait: translations paused for the service
    // (the direct mode does not wait for sign-in) or a rate limit in force.
    bool held() const;
    bool rateLimited() const;
    TranslationTimingRecorder& timingRecorder() { return m_timing; }

private:
    struct Attempt {
        QUuid chunk;
        double requestStart = 0;
        bool closing = false; // sent by sendNow, after the stop
    };
    void send(const QUuid& id, const QString& text, bool closing = false);
    void applyDelta(quint64 generation, const QUuid& id, const QUuid& attempt, const QString& text);
    void applyDone(quint64 generation, const QUuid& id, const QUuid& attempt, const std::optional<QString>& result);
    bool current(quint64 generation, const QUuid& id, const QUuid& attempt) const;
    void setInflight(int value);

    CaptionState& m_state;
    Hooks m_hooks;
    TranslationTimingRecorder m_timing;
    QHash<QUuid, Attempt> m_attempts; // attempt id -> what it was sent with
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
