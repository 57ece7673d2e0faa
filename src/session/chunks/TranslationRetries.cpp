/*
 * Drives translation retries for caption chunks. retryFailedChunks drains the state's retry queue
 * into TranslationDispatch while the in-flight limit allows, puts chunks still backing off back in
 * the queue, and raises a retry banner when no banner exists and a chunk has no attempts left.
 * retryIncompleteChunks resets the attempts and back-off of each incomplete chunk, queues them in
 * chunk order and then runs that pass. handleFailure turns each failure kind into a status line, a
 * banner, a session expiry or a rate-limit hold whose coroutine runs a pass later.
 */
#include "session/chunks/TranslationRetries.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/chunks/TranslationDispatch.h"

TranslationRetries::TranslationRetries(CaptionState& state, TranslationDispatch& dispatch)
    : m_state(state)
    , m_dispatch(dispatch)
{
}

TranslationRetries::~TranslationRetries()
{
    *m_alive = false;
}

void TranslationRetries::retryFailedChunks()
{
    CaptionState& s = m_state;
    // Nothing happens while the session is not running or dispatch is held, and the queue is left
    // as it is.
    if (!s.running() || m_dispatch.held())
        return;
    TranslationRetryQueue& queue = s.translationRetryQueue();
    // Asks for up to one id per chunk. Ids the loop does not reach go back through requeue at the
    // end.
    QList<QUuid> candidates = queue.takeRecent(s.chunks().size());
    // One timestamp serves the whole pass, so every back-off is compared with the same instant.
    const QDateTime now = s.clock().now();
    qsizetype taken = 0;
    // The limit is checked again before each candidate, and taken counts skipped candidates too.
    // Example: if the limit is reached after the third of five candidates, candidates four and
    // five are requeued.
    while (s.inflight() < TranslationDispatch::maxInFlight && taken < candidates.size()) {
        const QUuid id = candidates.at(taken++);
        const qsizetype index = s.chunkIndex(id);
        // An id whose chunk no longer exists is dropped, not requeued.
        if (index < 0)
            continue;
        const CaptionChunk& chunk = s.chunkAt(index);
        // Complete chunks, markers and chunks with an attempt already active leave the queue here
        // as well.
        if (chunk.translationComplete || chunk.isMarker || s.activeTranslationAttempts().contains(id))
            continue;
        // Out of attempts, the chunk is not requeued; retryIncompleteChunks resets its count. An
        // existing banner is not replaced.
        if (chunk.translationAttempts >= maxAttempts) {
            if (!s.errorBanner())
                s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("部分字幕未翻译完成，可重试")),
                                               CaptionBanner::Severity::info, CaptionBanner::Action::retry});
            continue;
        }
        // Once the back-off has passed, the chunk is dispatched now; otherwise it waits in the
        // queue for a later pass.
        if (chunk.retryAfter <= now)
            m_dispatch.requestTranslation(id, chunk.en);
        else
            queue.enqueue(id);
    }
    // Puts back the candidates left unvisited because the in-flight limit was reached.
    queue.requeue(candidates.mid(taken));
}

void TranslationRetries::retryIncompleteChunks()
{
    CaptionState& s = m_state;
    // Taken by value, so the scan works on one snapshot of the active attempts.
    const QHash<QUuid, QUuid> active = s.activeTranslationAttempts();
    const qsizetype count = s.chunks().size();
    QList<QUuid> incomplete;
    for (qsizetype i = 0; i < count; ++i) {
        const CaptionChunk& chunk = s.chunkAt(i);
        if (chunk.isMarker || chunk.translationComplete || active.contains(chunk.id))
            continue;
        incomplete.append(chunk.id);
    }
    for (const QUuid& id : incomplete) {
        // Looks the chunk up by id again. A retryAfter in the distant past makes the next pass
        // dispatch it at once if there is room.
        s.updateChunk(s.chunkIndex(id), [](CaptionChunk& c) {
            c.translationAttempts = 0;
            c.retryAfter = CaptionChunk::distantPast();
        });
    }
    // In chunk order: the ones already queued keep their place among them.
    TranslationRetryQueue& queue = s.translationRetryQueue();
    // Removing first keeps each id from appearing twice in the queue.
    queue.remove(QSet<QUuid>(incomplete.begin(), incomplete.end()));
    queue.requeue(incomplete);
    // Dispatches as many as the in-flight limit allows; the rest stay queued.
    retryFailedChunks();
}

void TranslationRetries::handleFailure(const TranslateFailure& failure)
{
    CaptionState& s = m_state;
    // Failures are ignored once the session is neither running nor starting.
    if (!s.running() && !s.starting())
        return;
    // A failure never replaces a banner already shown.
    const auto raise = [&s](const QString& text) {
        if (!s.errorBanner())
            s.setErrorBanner(CaptionBanner{text, CaptionBanner::Severity::info, CaptionBanner::Action::retry});
    };
    switch (failure.kind) {
    case TranslateFailure::Kind::network:
        // A network failure shows its own text both as the status and as the banner.
        s.setStatus(failure.text);
        raise(failure.text);
        break;
    case TranslateFailure::Kind::server:
        // The translator's own status report names the failure: setting a
        // second text here flipped the status line twice per attempt.
        raise(L10n::tr(QStringLiteral("翻译服务错误 %@，稍后自动重试"), {failure.status}));
        break;
    case TranslateFailure::Kind::unauthorized:
        // A refused direct key sets an error banner with no retry action, and it replaces any
        // banner already shown.
        if (failure.direct) {
            // The user's own key was refused: nothing about the service's sign-in.
            const QString text = L10n::tr(QStringLiteral("API key 无效或已吊销 · 打开设置检查"));
            s.setStatus(text);
            s.setErrorBanner(CaptionBanner{text, CaptionBanner::Severity::error, std::nullopt});
        } else if (failure.sessionToken == s.sessionToken()) {
            // A refusal of a token the user has since replaced is old news.
            expireSession();
        }
        break;
    case TranslateFailure::Kind::rateLimited:
        // The hold lasts rateLimitHold (4 s) from now. The retry pass is scheduled after
        // rateLimitRetry (4.2 s), so it runs once the hold is over.
        s.setRateLimitedUntil(s.clock().now().addMSecs(rateLimitHold.count()));
        s.setStatus(L10n::tr(QStringLiteral("请求太频繁，稍等片刻")));
        m_rateLimitTask = retryAfterRateLimit();
        break;
    // Cancelled requests change nothing.
    case TranslateFailure::Kind::cancelled:
        break;
    }
}

void TranslationRetries::expireSession()
{
    m_state.sessionExpired();
}

QCoro::Task<> TranslationRetries::retryAfterRateLimit()
{
    std::weak_ptr<bool> alive = m_alive;
    // This object may be destroyed during the sleep. If the destructor has released the flag, the
    // weak copy is expired and no member is touched.
    co_await m_state.clock().sleepFor(rateLimitRetry);
    if (alive.expired())
        co_return;
    retryFailedChunks();
}
