// The coordinator's final pass: for the current meeting (finalize, and its
// retry), and for a parked older meeting (finalizeDetached).
#include "summaries/coordinator/MeetingSummaryCoordinator.h"

#include "summaries/coordinator/SummaryRequestBuilder.h"
#include "summaries/coordinator/SummarySegmentRules.h"

namespace {

// The failure message used when no final request can be built from the pending text.
const QString kTooLarge = QStringLiteral("summary_request_too_large");

// Splits each segment the same way accept does, so segments handed over at the end follow the same
// rules as live ones.
QList<SummarySourceSegment> pieces(const QList<SummarySourceSegment>& segments)
{
    QList<SummarySourceSegment> out;
    for (const SummarySourceSegment& s : segments)
        out.append(SummarySegmentRules::split(s));
    return out;
}

} // namespace

QCoro::Task<> MeetingSummaryCoordinator::finalize(QList<SummarySourceSegment> remaining, QString transcriptPath,
                                                  qint64 generation)
{
    const auto alive = guard();
    // A generation that is no longer current gets the parked pass. A finished meeting takes no
    // further work.
    if (!isCurrent(generation)) {
        co_await finalizeDetached(std::move(remaining), std::move(transcriptPath), generation);
        co_return;
    }
    if (m_state.is(CoordinatorState::Kind::finished))
        co_return;
    m_session->transcriptPath = transcriptPath;
    SummarySegmentRules::appendIfNew(m_pending, m_document ? &*m_document : nullptr, pieces(remaining));
    m_state = CoordinatorState::finalizing(generation);
    if (m_document)
        m_document->status = MeetingSummaryStatus::finalizing;
    m_failedDuringFinalization = false;
    publish();

    // The handle is copied first, so the wait stays valid even if m_inFlight is reset meanwhile.
    if (const RequestHandle running = m_inFlight) {
        co_await *running->ended; // ends once its outcome was handled and saved
        if (alive.expired())
            co_return;
    }
    // Each pass reads the state again after every wait. It checks whether this meeting is still
    // current, whether it failed, and whether text is pending, and only then saves the final
    // document.
    for (bool first = true;; first = false) {
        if (!isCurrent(generation)) {
            // A newer meeting parked this one meanwhile: its pass goes on there.
            // Named before the co_await: g++ 12 destroys a temporary of a
            // conditional inside a co_await expression twice.
            QList<SummarySourceSegment> handedOver;
            // Only the first pass hands remaining over. On later passes it is already in the
            // pending segments that the parked copy carries.
            if (first)
                handedOver = remaining;
            co_await finalizeDetached(std::move(handedOver), transcriptPath, generation);
            co_return;
        }
        // A failed request ends the pass. retryFinal starts it again later.
        if (m_state.is(CoordinatorState::Kind::failed))
            co_return; // the request's failure and its retry request are recorded
        if (!m_pending.isEmpty()) {
            m_state = CoordinatorState::finalizing(generation);
            if (m_document)
                m_document->status = MeetingSummaryStatus::finalizing;
            // A stored retry request is resent as it stands, keeping its body and id. Otherwise a
            // fresh final request is built from the pending segments.
            const std::optional<SummarizeRequest> request = m_retryRequest ? m_retryRequest : makeRequest(true);
            if (!request) {
                // Nothing fits: the waiting text goes into the saved document,
                // so that a later re-run can rebuild from it; it stays pending
                // for retryFinal.
                failWithoutRequest(generation, kTooLarge);
                if (m_document) {
                    // The pending pieces are put into the source index, so the saved document
                    // keeps the text no request could hold.
                    for (const SummarySourceSegment& s : std::as_const(m_pending))
                        m_document->sourceIndex.insert(s.id, s);
                    try {
                        co_await persist(*m_document, m_session->transcriptPath);
                    } catch (...) {
                    }
                }
                co_return;
            }
            const RequestHandle run = start(*request, m_clock.now(), generation);
            // After the run ends the loop starts over, because the answer's handling may have
            // merged the pending text, failed, or let this meeting be parked.
            co_await *run->ended;
            if (alive.expired())
                co_return;
            continue;
        }
        if (!m_document)
            co_return;
        // The document is already final and this record's last save wrote it final and finished,
        // so no second save is needed.
        if (m_document->isFinal && m_savedFinalFinished) {
            m_state = CoordinatorState::finished(generation);
            publish();
            co_return;
        }
        // Not final yet, or final in memory only (its save failed): save it.
        m_document->isFinal = true;
        m_document->status = MeetingSummaryStatus::finished;
        m_document->updatedAt = m_clock.now();
        std::exception_ptr saveError;
        try {
            co_await persist(*m_document, m_session->transcriptPath);
        } catch (...) {
            saveError = std::current_exception();
        }
        // The save may have outlived the coordinator, or a newer meeting may have begun; then
        // nothing more is done here.
        if (alive.expired() || !isCurrent(generation))
            co_return;
        if (saveError) {
            // isFinal stays true in memory while m_savedFinalFinished stays false, so a later
            // retryFinal goes past the shortcut and saves again.
            failWithoutRequest(generation, errorText(saveError));
        } else {
            m_state = CoordinatorState::finished(generation);
            m_lastError.reset();
            publish();
        }
        co_return;
    }
}

QCoro::Task<> MeetingSummaryCoordinator::retryFinal(QString transcriptPath, qint64 generation)
{
    // Only a current meeting that is not finished, and that failed (or failed during
    // finalization), is retried.
    if (!isCurrent(generation) || m_state.is(CoordinatorState::Kind::finished))
        co_return;
    if (!m_state.is(CoordinatorState::Kind::failed) && !m_failedDuringFinalization)
        co_return;
    // An empty list is passed, so no new segments are added and only the waiting text is sent.
    QList<SummarySourceSegment> none;
    co_await finalize(std::move(none), std::move(transcriptPath), generation);
}

QCoro::Task<> MeetingSummaryCoordinator::finalizeDetached(QList<SummarySourceSegment> remaining,
                                                          QString transcriptPath, qint64 generation)
{
    const auto alive = guard();
    // A generation with no parked entry has nothing to finish.
    if (auto work = m_detached.find(generation); work != m_detached.end()) {
        work->transcriptPath = transcriptPath;
        SummarySegmentRules::appendIfNew(work->pending, &work->document, pieces(remaining));
        work->document.status = MeetingSummaryStatus::finalizing;
        work->failedDuringFinalization = false;
    } else {
        co_return;
    }
    for (;;) {
        // The entry is looked up again on every pass, because it may be removed or changed while a
        // wait lets other calls in.
        auto work = m_detached.find(generation);
        if (work == m_detached.end())
            co_return;
        if (const RequestHandle running = work->inFlight) {
            co_await *running->ended;
            if (alive.expired())
                co_return;
            continue;
        }
        // A parked meeting that failed is dropped without another attempt.
        if (work->document.status == MeetingSummaryStatus::failed) {
            m_detached.erase(work);
            publish();
            co_return;
        }
        if (!work->pending.isEmpty()) {
            // A fresh final request; a stored retry request is not resent.
            const std::optional<SummarizeRequest> request = SummaryRequestBuilder::build(
                true, work->document, work->pending, work->targetLanguage, work->aliases);
            if (!request) {
                // Works on a copy marked failed, with the pending text put into its source index,
                // then drops the parked entry.
                MeetingSummaryDocument document = work->document;
                for (const SummarySourceSegment& s : std::as_const(work->pending))
                    document.sourceIndex.insert(s.id, s);
                document.status = MeetingSummaryStatus::failed;
                // The path is copied because the iterator cannot be trusted after the wait.
                const QString path = work->transcriptPath;
                co_await persistParked(std::move(document), path);
                if (alive.expired())
                    co_return;
                // The entry is removed by key rather than through the iterator, which may be stale
                // after the save.
                m_detached.remove(generation);
                publish();
                co_return;
            }
            const RequestHandle run = start(*request, m_clock.now(), generation);
            co_await *run->ended;
            if (alive.expired())
                co_return;
            continue;
        }
        // A document that is already final needs no save, and its entry is simply dropped.
        if (!work->document.isFinal) {
            MeetingSummaryDocument document = work->document;
            document.isFinal = true;
            document.status = MeetingSummaryStatus::finished;
            document.updatedAt = m_clock.now();
            const QString path = work->transcriptPath;
            co_await persistParked(std::move(document), path);
            if (alive.expired())
                co_return;
        }
        m_detached.remove(generation);
        publish();
        co_return;
    }
}
