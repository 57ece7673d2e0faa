/*
 * Decides per chunk whether a translation is reused, queued or sent; it sends requests and applies
 * their streamed deltas and completions. Each send records an attempt id in CaptionState's active
 * attempts and in m_attempts, and raises the in-flight count; completion, withdrawal and stale
 * results take them back. Results return through queued calls and are applied only while the
 * session generation and the attempt id still match. Failed attempts are re-queued with
 * exponential back-off; attempts sent after the stop only fill in their row.
 */
#include "session/chunks/TranslationDispatch.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "pipeline/text/TranslationText.h"
#include "session/CaptionState.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/ports/ChunkTranslator.h"

#include <QPointer>
#include <algorithm>

TranslationDispatch::TranslationDispatch(CaptionState& state)
    : m_state(state)
    , m_timing(state.clock())
{
}

TranslationDispatch::~TranslationDispatch()
{
    *m_alive = false;
}

bool TranslationDispatch::held() const
{
    // The sign-in pause holds in the direct mode as well: what the banner
    // promises (source text only until the next sign-in) is what happens.
    return m_state.translationPaused() || rateLimited();
}

bool TranslationDispatch::rateLimited() const
{
    const auto until = m_state.rateLimitedUntil();
    // The limit is in force only while its end lies in the future; with no end set there is none.
    return until && *until > m_state.clock().now();
}

void TranslationDispatch::setInflight(int value)
{
    // The count is floored at zero, so an extra decrement cannot make it negative.
    m_state.setInflight(std::max(value, 0));
}

void TranslationDispatch::requestTranslation(const QUuid& id, const QString& text)
{
    CaptionState& s = m_state;
    const qsizetype index = s.chunkIndex(id);
    if (index < 0)
        return;
    const CaptionChunk& chunk = s.chunkAt(index);
    // A chunk with an attempt already in flight is not sent twice.
    if (chunk.translationComplete || s.activeTranslationAttempts().contains(id))
        return;

    // The context is set once, from the row before unless that row is a marker, so every retry
    // sends the same previous text.
    if (!chunk.previousSource) {
        const QString previous = index > 0 && !s.chunkAt(index - 1).isMarker ? s.chunkAt(index - 1).en : QString();
        s.updateChunk(index, [&previous](CaptionChunk& c) { c.previousSource = previous; });
    }

    // A repeated acknowledgement takes the translation of the one before it.
    qsizetype earlier = index - 1;
    while (earlier >= 0 && s.chunkAt(earlier).isMarker)
        --earlier;
    if (earlier >= 0 && s.chunkAt(earlier).translationComplete) {
        const CaptionChunk& before = s.chunkAt(earlier);
        const CaptionChunk& self = s.chunkAt(index);
        // Seconds between the two rows: the difference of their pending times when both have one,
        // otherwise of their creation times (1500 ms gives 1.5).
        const double interval = before.timingPendingAt && self.timingPendingAt
            ? *self.timingPendingAt - *before.timingPendingAt
            : double(before.createdAt.msecsTo(self.createdAt)) / 1000.0;
        if (TranslationText::repeatedAcknowledgement(text, before.en, interval)) {
            const QString translation = before.zh;
            s.updateChunk(index, [&translation](CaptionChunk& c) {
                c.zh = translation;
                c.translationComplete = true;
            });
            if (m_hooks.scheduleTranscriptSave)
                m_hooks.scheduleTranscriptSave();
            return;
        }
    }

    // Waits in the retry queue while held or once maxInFlight (3) requests are out.
    if (held() || s.inflight() >= maxInFlight) {
        s.translationRetryQueue().enqueue(id);
        return;
    }
    send(id, text);
}

void TranslationDispatch::sendNow(const QUuid& id, const QString& text)
{
    const qsizetype index = m_state.chunkIndex(id);
    // Unlike requestTranslation(), an active attempt does not stop it: send() replaces that
    // attempt, so the earlier result is dropped as stale.
    if (index < 0 || m_state.chunkAt(index).translationComplete)
        return;
    send(id, text, true);
}

void TranslationDispatch::send(const QUuid& id, const QString& text, bool closing)
{
    CaptionState& s = m_state;
    // The count is raised first and lowered again if the chunk vanished, so the two always
    // balance.
    setInflight(s.inflight() + 1);
    const quint64 generation = s.runtime().sessionGen.current();
    const QUuid attempt = QUuid::createUuid();
    const qsizetype index = s.chunkIndex(id);
    if (index < 0) {
        setInflight(s.inflight() - 1);
        return;
    }
    QHash<QUuid, QUuid> attempts = s.activeTranslationAttempts();
    attempts.insert(id, attempt);
    s.setActiveTranslationAttempts(attempts);
    s.updateChunk(index, [](CaptionChunk& c) { c.translationAttempts += 1; });
    m_attempts.insert(attempt, Attempt{id, s.clock().uptime(), closing});
    // Read after the attempt counter update, from the row as it is now.
    const QString previous = s.chunkAt(index).previousSource.value_or(QString());

    // Results are applied in events of their own on the main thread, never
    // inside the translator's call.
    QPointer<CaptionState> weak(&s);
    std::weak_ptr<bool> alive = m_alive;
    // Posts the work to CaptionState's thread; when it runs, it is skipped if the state object or
    // the dispatcher has gone since.
    const auto onMain = [weak, alive](std::function<void()> apply) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, alive, apply = std::move(apply)] {
                if (weak && !alive.expired())
                    apply();
            },
            Qt::QueuedConnection);
    };
    auto onDelta = [this, onMain, generation, id, attempt](const QString& soFar) {
        onMain([this, generation, id, attempt, soFar] { applyDelta(generation, id, attempt, soFar); });
    };
    auto onDone = [this, onMain, generation, id, attempt](const std::optional<QString>& result) {
        onMain([this, generation, id, attempt, result] { applyDone(generation, id, attempt, result); });
    };
    s.translator().translate(id, text, previous, std::move(onDelta), std::move(onDone));
}

bool TranslationDispatch::current(quint64 generation, const QUuid& id, const QUuid& attempt) const
{
    // Both checks are needed: a later session or a newer attempt for the same chunk makes the
    // result stale.
    return m_state.runtime().sessionGen.isCurrent(generation)
        && m_state.activeTranslationAttempts().value(id) == attempt;
}

void TranslationDispatch::applyDelta(quint64 generation, const QUuid& id, const QUuid& attempt, const QString& text)
{
    CaptionState& s = m_state;
    if (!current(generation, id, attempt))
        return;
    const qsizetype index = s.chunkIndex(id);
    if (index < 0)
        return;
    // The first non-blank delta sets the attempt's first-output time.
    if (!text.trimmed().isEmpty())
        m_timing.first(attempt, s.clock().uptime());
    const CaptionChunk& chunk = s.chunkAt(index);
    // Deltas never overwrite a draft row or a finished translation.
    if (chunk.isDraft || chunk.translationComplete)
        return;
    s.updateChunk(index, [&text](CaptionChunk& c) { c.zh = text; });
}

void TranslationDispatch::applyDone(quint64 generation, const QUuid& id, const QUuid& attempt,
                                    const std::optional<QString>& result)
{
    CaptionState& s = m_state;
    if (!current(generation, id, attempt)) {
        // A stale result only forgets its attempt; the in-flight count was already lowered by
        // withdraw() or belongs to the newer attempt.
        m_attempts.remove(attempt);
        return;
    }
    QHash<QUuid, QUuid> attempts = s.activeTranslationAttempts();
    attempts.remove(id);
    s.setActiveTranslationAttempts(attempts);
    setInflight(s.inflight() - 1);
    const Attempt sent = m_attempts.take(attempt);

    const qsizetype index = s.chunkIndex(id);
    // The attempt is counted out before this check, so a chunk removed meanwhile still frees its
    // slot.
    if (index < 0)
        return;
    // An answer without any text is no translation: it takes the back-off
    // path instead of leaving the chunk "complete" and empty.
    const bool succeeded = result && !result->trimmed().isEmpty();
    {
        const CaptionChunk& chunk = s.chunkAt(index);
        m_timing.record(attempt, chunk.timingCreatedAt, chunk.timingPendingAt, sent.requestStart, succeeded);
    }

    if (succeeded) {
        const QString translation = *result;
        const QDateTime now = s.clock().now();
        s.updateChunk(index, [&translation](CaptionChunk& c) {
            c.zh = translation;
            c.isDraft = false;
            c.translationComplete = true;
        });
        // A closing attempt stops here: no latency, hooks, status or retry pass for a session that
        // no longer runs.
        if (sent.closing)
            return; // for the stopped session's record only
        // Latency in milliseconds from the chunk's creation to this completion.
        s.setLastFinalMs(int(s.chunkAt(index).createdAt.msecsTo(now)));
        if (m_hooks.completed)
            m_hooks.completed(s.chunkAt(index), index);
        const bool recovering = m_hooks.recovering && m_hooks.recovering();
        if (s.running() && !s.paused() && !s.switchingMeetingLanguage() && !recovering)
            RunningStatus::show(s);
        // An info banner is cleared once every non-marker chunk has a complete translation.
        if (const auto banner = s.errorBanner(); banner && banner->severity == CaptionBanner::Severity::info) {
            const auto& chunks = s.chunks();
            const bool allDone = std::all_of(chunks.begin(), chunks.end(), [](const CaptionChunk& c) {
                return c.isMarker || c.translationComplete;
            });
            if (allDone)
                s.setErrorBanner(std::nullopt);
        }
        if (!s.translationRetryQueue().pending.isEmpty() && m_hooks.retryPass)
            m_hooks.retryPass();
        return;
    }

    // A failure after the stop is neither re-timed nor queued.
    if (!s.running())
        return;
    // send() already counted this attempt, so a first failure waits 1000 << 1, i.e. 2 s, a third 8
    // s; the shift is capped at 20.
    const QDateTime retryAfter = s.clock().now().addMSecs(qint64(1000) << std::clamp(s.chunkAt(index).translationAttempts, 0, 20));
    s.updateChunk(index, [&retryAfter](CaptionChunk& c) {
        c.translationComplete = false;
        c.retryAfter = retryAfter;
    });
    s.translationRetryQueue().enqueue(id);
}

void TranslationDispatch::withdraw(const QSet<QUuid>& ids)
{
    CaptionState& s = m_state;
    QHash<QUuid, QUuid> attempts = s.activeTranslationAttempts();
    int dropped = 0;
    for (const QUuid& id : ids) {
        // Every id is cancelled, even one with no active attempt; only matched attempts lower the
        // in-flight count.
        s.translator().cancel(id);
        const auto it = attempts.find(id);
        if (it == attempts.end())
            continue;
        m_attempts.remove(*it);
        attempts.erase(it);
        ++dropped;
    }
    if (dropped == 0)
        return;
    s.setActiveTranslationAttempts(attempts);
    setInflight(s.inflight() - dropped);
}

void TranslationDispatch::reset()
{
    // Only this object's records are cleared; CaptionState's active attempts and in-flight count
    // are left as they are.
    m_attempts.clear();
    m_timing.clearAttempts();
}
