// The coordinator's request side: when an incremental request is due, the
// request task, and what an answer or a failure does to the current meeting
// or to a parked one.
#include "summaries/coordinator/MeetingSummaryCoordinator.h"

#include "pipeline/text/GraphemeText.h"
#include "summaries/coordinator/SummaryRequestBuilder.h"

namespace {

constexpr qint64 kFirstRequestAfterMs = 180 * 1000;
constexpr qint64 kLaterRequestAfterMs = 300 * 1000;
constexpr qsizetype kFirstRequestCharacters = 500;
constexpr qsizetype kLaterRequestCharacters = 6000;

QSet<QString> segmentIDs(const SummarizeRequest& request)
{
    QSet<QString> ids;
    for (const SummarySourceSegment& s : request.segments)
        ids.insert(s.id);
    return ids;
}

} // namespace

// Only one request runs at a time, so a tick during a running request does nothing. A failure
// outside finalization is left by returning to the active state here, which is what lets
// incremental requests resume once the backoff below has passed. A pending retry or rebuild is
// sent without the time and size thresholds.
QCoro::Task<> MeetingSummaryCoordinator::tick(QDateTime now, qint64 generation)
{
    if (!isCurrent(generation) || m_inFlight)
        co_return;
    if (m_state.is(CoordinatorState::Kind::failed)) {
        if (m_failedDuringFinalization)
            co_return; // only the final pass's retry goes on
        m_state = CoordinatorState::active(generation);
        if (m_document)
            m_document->status = MeetingSummaryStatus::active;
    }
    if (!m_state.is(CoordinatorState::Kind::active))
        co_return;
    if (m_retryNotBefore && now < *m_retryNotBefore)
        co_return; // backing off after a failure

    std::optional<SummarizeRequest> request;
    if (m_retryRequest) {
        request = m_retryRequest;
    } else if (m_rebuildRetry) {
        request = makeRequest(false);
    } else {
        // Example: 120 s after startedAt nothing is sent, however much is pending.
        if (m_session->startedAt.msecsTo(now) < kFirstRequestAfterMs || m_pending.isEmpty())
            co_return;
        qsizetype characters = 0;
        // Size is counted in user-perceived characters, not UTF-16 units.
        for (const SummarySourceSegment& s : std::as_const(m_pending))
            characters += GraphemeText(s.text).size();
        // Until a summary has been processed, the 500-character threshold alone decides. After
        // that, a request waits until 300 s have passed since the last successful request or 6000
        // characters are pending. Example: 90 s after the last request with 4000 characters
        // pending, nothing is sent.
        if (!m_document || !m_document->processedThrough) {
            if (characters < kFirstRequestCharacters)
                co_return;
        } else if (m_lastRequestAt && m_lastRequestAt->msecsTo(now) < kLaterRequestAfterMs
                   && characters < kLaterRequestCharacters) {
            co_return;
        }
        request = makeRequest(false);
    }
    // The builder gives none when nothing fits, so a tick can end without a request.
    if (!request)
        co_return;
    const RequestHandle run = start(*request, now, generation);
    // The tick ends only when the request task settles, after finishSuccess or finishFailure has
    // run.
    co_await *run->ended;
}

std::optional<SummarizeRequest> MeetingSummaryCoordinator::makeRequest(bool final) const
{
    // Without a session or document there is nothing to build from. The builder also gives none
    // for an empty pending list.
    if (!m_session || !m_document)
        return std::nullopt;
    return SummaryRequestBuilder::build(final, *m_document, m_pending, m_session->targetLanguage, m_session->aliases);
}

// ----------------------------------------------------------------- the task

MeetingSummaryCoordinator::RequestHandle MeetingSummaryCoordinator::start(const SummarizeRequest& request,
                                                                          const QDateTime& triggeredAt,
                                                                          qint64 generation)
{
    // The run carries the request id, a cancel token handed to the client, and the completion that
    // waiters await.
    auto run = std::make_shared<RequestRun>(
        RequestRun{request.requestID, SummaryCancelToken::make(), TaskCompletion::make()});
    // Recorded before the task runs, so its outcome always finds it.
    if (isCurrent(generation)) {
        // finishSuccess and finishFailure compare the answer's id with m_inFlightRequestID, so it
        // must be set before the task can finish. For a generation that is neither current nor
        // parked, nothing records the run.
        m_inFlight = run;
        m_inFlightRequestID = request.requestID;
        m_lastStartedRequest = request;
        publish();
    } else if (auto work = m_detached.find(generation); work != m_detached.end()) {
        work->inFlight = run;
        work->inFlightRequestID = request.requestID;
        work->lastStartedRequest = request;
    }
    // The guard and raw pointers are passed so that the task can check whether the coordinator
    // still exists after its suspension.
    QCoro::Task<> detached = runRequest(guard(), this, &m_client, request, triggeredAt, generation, run);
    Q_UNUSED(detached); // runs on by itself; its end is run->ended
    return run;
}

// Runs the client call and then hands the outcome to finishSuccess or finishFailure, but only
// while the coordinator's guard is alive.
QCoro::Task<> MeetingSummaryCoordinator::runRequest(std::weak_ptr<int> guard, MeetingSummaryCoordinator* self,
                                                    MeetingSummaryServicing* client, SummarizeRequest request,
                                                    QDateTime triggeredAt, qint64 generation, RequestHandle run)
{
    std::optional<SummarizeResponse> answer;
    std::exception_ptr error;
    try {
        // Any exception from the client becomes a failure through failureOf, so the request always
        // ends either as an answer or as an error.
        answer = co_await client->summarize(request, run->cancel);
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard.expired()) {
        if (answer)
            co_await self->finishSuccess(std::move(*answer), request, triggeredAt, generation);
        else
            co_await self->finishFailure(request, generation, failureOf(error));
    }
    // Settled on every path, also when the coordinator is gone, so tick and any other waiters
    // always resume.
    run->ended->settle();
}

// ---------------------------------------------------------------- answers

QCoro::Task<> MeetingSummaryCoordinator::finishSuccess(SummarizeResponse answer, SummarizeRequest request,
                                                       QDateTime triggeredAt, qint64 generation)
{
    // Taken before any suspension so that, after the save, destruction of the coordinator can be
    // detected and members left untouched.
    const auto alive = guard();
    const QString id = request.requestID;
    if (dropIfIgnored(id, generation))
        co_return;
    // An answer for a parked meeting goes to that meeting's entry, not to the current state.
    if (!isCurrent(generation)) {
        co_await applyDetachedSuccess(std::move(answer), std::move(request), triggeredAt, generation);
        co_return;
    }
    if (m_inFlightRequestID != id || !m_document)
        co_return; // stale

    const bool wasFinalizing = m_state.is(CoordinatorState::Kind::finalizing);
    // The new document is built on a copy, so m_document stays unchanged unless the save succeeds.
    MeetingSummaryDocument document = *m_document;
    document.content = answer.content;
    document.processedThrough = answer.processedThrough;
    for (const SummarySourceSegment& s : std::as_const(request.segments))
        document.sourceIndex.insert(s.id, s);
    document.updatedAt = triggeredAt;
    document.isFinal = request.final;
    // A non-final answer received while finalizing keeps the finalizing status, so the final pass
    // goes on.
    document.status = request.final ? MeetingSummaryStatus::finished
        : wasFinalizing             ? MeetingSummaryStatus::finalizing
                                    : MeetingSummaryStatus::active;

    std::exception_ptr saveError;
    try {
        co_await persist(document, m_session->transcriptPath);
    } catch (...) {
        saveError = std::current_exception();
    }
    if (alive.expired())
        co_return;
    if (saveError) {
        // The validated answer is lost; the service already counts the
        // request as done, so its retry goes out under a new id.
        RequestFailure failure = failureOf(saveError);
        failure.retry = RequestFailure::Retry::freshID;
        co_await finishFailure(std::move(request), generation, std::move(failure));
        co_return;
    }
    // The save suspended this coroutine, so the id and generation are checked again before any
    // state changes.
    if (dropIfIgnored(id, generation))
        co_return; // a withdrawal came during the save; its own save follows
    if (!isCurrent(generation)) {
        co_await applyDetachedSuccess(std::move(answer), std::move(request), triggeredAt, generation);
        co_return;
    }
    if (m_inFlightRequestID != id)
        co_return;

    // Only the carried segments leave m_pending. Segments accepted during the request or the save
    // stay for the next request.
    const QSet<QString> carried = segmentIDs(request);
    m_document = std::move(document);
    m_pending.removeIf([&carried](const SummarySourceSegment& s) { return carried.contains(s.id); });
    // A success clears every trace of earlier failures: retry request, backoff, failure count and
    // the rebuild flag.
    m_retryRequest.reset();
    m_lastRequestAt = triggeredAt;
    m_lastError.reset();
    m_inFlight.reset();
    m_inFlightRequestID.reset();
    m_failedDuringFinalization = false;
    m_failuresInARow = 0;
    m_retryNotBefore.reset();
    m_rebuildRetry = false;
    m_state = request.final ? CoordinatorState::finished(generation)
        : wasFinalizing     ? CoordinatorState::finalizing(generation)
                            : CoordinatorState::active(generation);
    publish();
}

QCoro::Task<> MeetingSummaryCoordinator::finishFailure(SummarizeRequest request, qint64 generation,
                                                       RequestFailure failure)
{
    const QString id = request.requestID;
    if (dropIfIgnored(id, generation))
        co_return;
    if (!isCurrent(generation)) {
        co_await applyDetachedFailure(std::move(request), generation);
        co_return;
    }
    if (m_inFlightRequestID != id)
        co_return;
    // State and publish change at once. The save that follows is best effort, and its errors are
    // dropped.
    finishFailureState(request, generation, failure);
    if (m_document && m_session) {
        // The saved file keeps the text of every segment still waiting.
        for (const SummarySourceSegment& s : std::as_const(m_pending))
            m_document->sourceIndex.insert(s.id, s);
        try {
            co_await persist(*m_document, m_session->transcriptPath);
        } catch (...) {
        }
    }
}

void MeetingSummaryCoordinator::finishFailureState(const SummarizeRequest& request, qint64 generation,
                                                   const RequestFailure& failure)
{
    // A failed final request counts as a failure during finalization even if the state is not
    // finalizing.
    const bool duringFinalization = m_state.is(CoordinatorState::Kind::finalizing) || request.final;
    switch (failure.retry) {
    // same resends the identical request and id. freshID resends the same content under a new id.
    // rebuild drops the request so that the next tick builds one from m_pending.
    case RequestFailure::Retry::same:
        m_retryRequest = request;
        break;
    case RequestFailure::Retry::freshID:
        m_retryRequest = request;
        m_retryRequest->requestID = SummaryRequestBuilder::freshRequestID();
        break;
    case RequestFailure::Retry::rebuild:
        m_retryRequest.reset();
        m_rebuildRetry = true;
        break;
    }
    // Backoff applies only to incremental requests. The delay grows with the number of failures in
    // a row and depends on whether the failure was unauthorized.
    if (!duringFinalization) {
        ++m_failuresInARow;
        m_retryNotBefore = m_clock.now().addSecs(backoff(m_failuresInARow, failure.unauthorized).count());
    }
    // Read by tick so that a failure in finalization is not turned back into an incremental run.
    m_failedDuringFinalization = duringFinalization;
    m_lastError = failure.message;
    if (m_document) {
        // isFinal marks the document as belonging to a final pass that failed.
        m_document->isFinal = duringFinalization;
        m_document->status = MeetingSummaryStatus::failed;
    }
    m_state = CoordinatorState::failed(generation, failure.message);
    m_inFlight.reset();
    m_inFlightRequestID.reset();
    publish();
}

void MeetingSummaryCoordinator::failWithoutRequest(qint64 generation, const QString& message)
{
    // Marked as a finalization failure so that tick will not resume incremental work. No retry
    // request or backoff is set here.
    m_failedDuringFinalization = true;
    m_lastError = message;
    if (m_document)
        m_document->status = MeetingSummaryStatus::failed;
    m_state = CoordinatorState::failed(generation, message);
    publish();
}

// ------------------------------------------------------------ parked meetings

QCoro::Task<> MeetingSummaryCoordinator::applyDetachedSuccess(SummarizeResponse answer, SummarizeRequest request,
                                                              QDateTime triggeredAt, qint64 generation)
{
    const auto alive = guard();
    const auto found = m_detached.constFind(generation);
    if (found == m_detached.cend())
        co_return;
    // An answer whose id differs from the parked entry's in-flight id is ignored. An entry with no
    // recorded in-flight id accepts any answer.
    if (found->inFlightRequestID && *found->inFlightRequestID != request.requestID)
        co_return;

    const QSet<QString> carried = segmentIDs(request);
    MeetingSummaryDocument document = found->document;
    document.content = answer.content;
    document.processedThrough = answer.processedThrough;
    for (const SummarySourceSegment& s : std::as_const(request.segments))
        document.sourceIndex.insert(s.id, s);
    document.updatedAt = triggeredAt;
    // The document becomes final only if the final request carried every segment the entry was
    // holding. Example: a final request carrying 3 of 4 pending segments leaves status finalizing.
    const bool coversAll = std::all_of(found->pending.cbegin(), found->pending.cend(),
                                       [&carried](const SummarySourceSegment& s) { return carried.contains(s.id); });
    document.isFinal = request.final && coversAll;
    document.status = document.isFinal ? MeetingSummaryStatus::finished : MeetingSummaryStatus::finalizing;
    const QString transcriptPath = found->transcriptPath;

    co_await persistParked(document, transcriptPath);
    if (alive.expired())
        co_return;

    // Read the entry again: segments may have been added during the save.
    const auto work = m_detached.find(generation);
    if (work == m_detached.end())
        co_return;
    work->pending.removeIf([&carried](const SummarySourceSegment& s) { return carried.contains(s.id); });
    work->retryRequest.reset();
    work->document = std::move(document);
    // Segments that arrived during the save keep the meeting unfinished.
    if (!work->pending.isEmpty()) {
        work->document.isFinal = false;
        work->document.status = MeetingSummaryStatus::finalizing;
    }
    // The in-flight record is cleared only if it still belongs to this request, not if a newer
    // request was started meanwhile.
    if (!work->inFlightRequestID || *work->inFlightRequestID == request.requestID) {
        work->inFlight.reset();
        work->inFlightRequestID.reset();
    }
    work->failedDuringFinalization = false;
    // A parked meeting that is finished with nothing pending leaves m_detached.
    if (work->document.status == MeetingSummaryStatus::finished && work->pending.isEmpty())
        m_detached.erase(work);
    publish();
}

QCoro::Task<> MeetingSummaryCoordinator::applyDetachedFailure(SummarizeRequest request, qint64 generation)
{
    const auto alive = guard();
    const auto found = m_detached.constFind(generation);
    if (found == m_detached.cend() || found->inFlightRequestID != request.requestID)
        co_return;
    // Works on a copy. The pending texts go into the saved document's source index so that they
    // are kept in the file.
    DetachedWork work = *found;
    work.retryRequest = request;
    work.failedDuringFinalization = true;
    work.document.status = MeetingSummaryStatus::failed;
    work.inFlight.reset();
    work.inFlightRequestID.reset();
    for (const SummarySourceSegment& s : std::as_const(work.pending))
        work.document.sourceIndex.insert(s.id, s);

    co_await persistParked(work.document, work.transcriptPath);
    if (alive.expired())
        co_return;
    // After the save, the parked entry is removed whatever its contents are.
    m_detached.remove(generation);
    publish();
}
