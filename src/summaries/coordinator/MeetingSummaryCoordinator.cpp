// The coordinator's state, intake and saving: begin with the parking of an
// older meeting, accept, retract, the ignored-request bookkeeping, the chained
// saves and the snapshot. Requests and answers: MeetingSummaryCoordinator-
// Requests.cpp; the final pass: MeetingSummaryCoordinatorFinal.cpp.
#include "summaries/coordinator/MeetingSummaryCoordinator.h"

#include "summaries/client/MeetingSummaryClientError.h"
#include "summaries/coordinator/SummaryLog.h"
#include "summaries/coordinator/SummarySegmentRules.h"
#include "summaries/store/MeetingRecordError.h"

#include <QFileInfo>

namespace {

// Builds a fresh document that is neither final nor finished. Only the transcript's file name is
// kept, not its directory. It serves both a newly begun session and an older meeting that is
// parked the moment it opens.
MeetingSummaryDocument newDocument(const QString& recordID, const QString& transcriptPath, const QDateTime& startedAt)
{
    MeetingSummaryDocument document;
    document.recordID = recordID;
    document.transcriptFileName = QFileInfo(transcriptPath).fileName();
    document.updatedAt = startedAt;
    document.isFinal = false;
    document.status = MeetingSummaryStatus::active;
    return document;
}

// A save that starts once `predecessor` has ended (whatever its outcome) and
// marks `mine` ended when it ends itself. Not bound to the coordinator.
QCoro::Task<> chainedSave(MeetingSummaryPersisting& store, std::shared_ptr<TaskCompletion> predecessor,
                          std::shared_ptr<TaskCompletion> mine, MeetingSummaryDocument document, QString transcriptPath)
{
    // A null predecessor means no save is pending, so this one starts at once. Otherwise it waits
    // for the previous save, whether that one succeeded or failed.
    if (predecessor)
        co_await *predecessor;
    std::exception_ptr failure;
    try {
        co_await store.save(std::move(document), std::move(transcriptPath));
    } catch (...) {
        failure = std::current_exception();
    }
    // Settling comes before the rethrow, so the next chained save is released even when this one
    // failed. Without it, one failed save would stall every later one.
    mine->settle();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

MeetingSummaryCoordinator::MeetingSummaryCoordinator(MeetingSummaryServicing& client, MeetingSummaryPersisting& store,
                                                     OnChange onChange, Clock& clock)
    : m_client(client)
    , m_store(store)
    , m_onChange(std::move(onChange))
    , m_clock(clock)
{
}

MeetingSummaryCoordinator::~MeetingSummaryCoordinator() = default;

// Worked numbers: 1 failure waits 5 s, 2 → 10 s, 3 → 20 s, 4 → 40 s, 5 → 80 s, 6 → 160 s, and 7
// doubles to 320 s, which the min cuts to 300 s. A count of 0 or below skips the loop and gives 5
// s.
std::chrono::seconds MeetingSummaryCoordinator::backoff(int failuresInARow, bool unauthorized)
{
    constexpr int longest = 300;
    if (unauthorized)
        return std::chrono::seconds(longest);
    int wait = 5;
    // Doubling stops once the wait reaches the cap, so a very long run of failures cannot overflow
    // the int.
    for (int i = 1; i < failuresInARow && wait < longest; ++i)
        wait *= 2;
    return std::chrono::seconds(std::min(wait, longest));
}

// Rethrows the error so that a catch clause can pick it by type. Client and record errors give
// their description, other standard exceptions give what() in the local 8-bit encoding, and
// anything else gives a fixed text.
QString MeetingSummaryCoordinator::errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MeetingSummaryClientError& e) {
        return e.description();
    } catch (const MeetingRecordError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Any error that is not a client error keeps the defaults: retry with the same request and id, not
// unauthorized.
MeetingSummaryCoordinator::RequestFailure MeetingSummaryCoordinator::failureOf(std::exception_ptr error)
{
    RequestFailure failure{errorText(error)};
    try {
        std::rethrow_exception(error);
    } catch (const MeetingSummaryClientError& e) {
        using Kind = MeetingSummaryClientError::Kind;
        failure.unauthorized = e.kind() == Kind::unauthorized;
        // In these two cases the service has rejected the stored request itself, so it is rebuilt
        // from the pending segments rather than resent.
        if (e.kind() == Kind::requestAlreadyCompleted || e.kind() == Kind::requestBodyMismatch)
            failure.retry = RequestFailure::Retry::rebuild;
        // The service answered (and so completed) that id; the answer is unusable.
        if (e.kind() == Kind::invalidResponse)
            failure.retry = RequestFailure::Retry::freshID;
    } catch (...) {
    }
    return failure;
}

// ------------------------------------------------------------------ opening

void MeetingSummaryCoordinator::begin(qint64 generation, const QString& recordID, const QString& transcriptPath,
                                      const QDateTime& startedAt, const QString& targetLanguage,
                                      const QStringList& aliases)
{
    // Set only when the same generation begins again. The cancel is deferred to the end, after
    // m_inFlight and m_inFlightRequestID are reset, so the cancelled run's outcome no longer
    // matches the current in-flight id.
    RequestHandle cancelled;
    if (m_session && generation < m_session->generation) {
        // An older meeting opens late: parked at once, the current one untouched.
        if (m_detached.contains(generation))
            return;
        DetachedWork work;
        work.transcriptPath = transcriptPath;
        work.document = newDocument(recordID, transcriptPath, startedAt);
        work.targetLanguage = targetLanguage;
        work.aliases = aliases;
        m_detached.insert(generation, std::move(work));
        return;
    }
    if (m_session && generation == m_session->generation) {
        cancelled = m_inFlight; // cancelled below, once its record is gone
    } else if (m_session) {
        // The whole begin is dropped here, and the current session stays as it was.
        if (workingRecordIDs().contains(recordID))
            return; // a record whose summary is still being produced is never opened twice
        // The parked copy shares the RequestHandle, so a running request's outcome is applied to
        // the parked entry. Back-off, last-error and last-request-time fields are not carried
        // over.
        snapshotCurrentToDetached(); // a request in flight goes on for the parked work
    }

    // Each per-session field is reset. The old meeting's values survive only in the parked copy
    // made above.
    m_inFlight.reset();
    m_inFlightRequestID.reset();
    m_lastStartedRequest.reset();
    m_retryRequest.reset();
    m_lastRequestAt.reset();
    m_lastError.reset();
    m_ignoredRequestIDs.clear();
    m_pending.clear();
    m_failedDuringFinalization = false;
    m_failuresInARow = 0;
    m_retryNotBefore.reset();
    m_rebuildRetry = false;
    m_savedFinalFinished = false;

    m_session = Session{generation, recordID, transcriptPath, startedAt, targetLanguage, aliases};
    m_document = newDocument(recordID, transcriptPath, startedAt);
    m_state = CoordinatorState::active(generation);
    // Observers see the new session before the cancel runs, since the cancel token's action may
    // run synchronously.
    publish();
    if (cancelled)
        cancelled->cancel->cancel();
}

void MeetingSummaryCoordinator::snapshotCurrentToDetached()
{
    if (!m_session || !m_document)
        return;
    DetachedWork work;
    work.transcriptPath = m_session->transcriptPath;
    work.targetLanguage = m_session->targetLanguage;
    work.aliases = m_session->aliases;
    work.document = *m_document;
    work.pending = m_pending;
    work.retryRequest = m_retryRequest;
    work.ignoredRequestIDs = m_ignoredRequestIDs;
    work.lastStartedRequest = m_lastStartedRequest;
    work.inFlight = m_inFlight;
    work.inFlightRequestID = m_inFlightRequestID;
    work.failedDuringFinalization = m_failedDuringFinalization;
    // QMap::insert replaces any entry already stored under this generation.
    m_detached.insert(m_session->generation, std::move(work));
}

// ------------------------------------------------------------------- intake

void MeetingSummaryCoordinator::accept(const SummarySourceSegment& segment, qint64 generation)
{
    // Stale generations and empty text are dropped. Finished and idle states take nothing, but
    // active, finalizing and failed states still collect segments.
    if (!isCurrent(generation) || segment.text.isEmpty())
        return;
    if (m_state.is(CoordinatorState::Kind::finished) || m_state.is(CoordinatorState::Kind::idle))
        return;
    // The segment is split into pieces first. The document is passed as null when there is none.
    SummarySegmentRules::appendIfNew(m_pending, m_document ? &*m_document : nullptr,
                                     SummarySegmentRules::split(segment));
    publish();
}

// The ids are taken by value because a coroutine may outlive its caller's arguments across the
// co_await below.
QCoro::Task<> MeetingSummaryCoordinator::retract(QSet<QString> ids, qint64 generation)
{
    using SummarySegmentRules::matches;
    if (!isCurrent(generation) || ids.isEmpty())
        co_return;
    const auto withdrawn = [&ids](const SummarySourceSegment& s) { return matches(s.id, ids); };
    // Withdrawn text leaves every place it could come back from: pending, the stored retry request
    // (dropped once empty), the in-flight request's answer, and the document.
    m_pending.removeIf(withdrawn);
    if (m_retryRequest) {
        m_retryRequest->segments.removeIf(withdrawn);
        if (m_retryRequest->segments.isEmpty())
            m_retryRequest.reset();
    }
    // Applies only while the last started request is still the one in flight. Its answer could
    // carry withdrawn text, so its id is marked ignored and dropIfIgnored later discards that
    // outcome.
    if (m_lastStartedRequest && m_inFlightRequestID && *m_inFlightRequestID == m_lastStartedRequest->requestID) {
        const bool carried = std::any_of(m_lastStartedRequest->segments.cbegin(), m_lastStartedRequest->segments.cend(),
                                         withdrawn)
            || std::any_of(m_lastStartedRequest->previousSourceIDs.cbegin(),
                           m_lastStartedRequest->previousSourceIDs.cend(),
                           [&ids](const QString& id) { return matches(id, ids); });
        if (carried)
            m_ignoredRequestIDs.insert(m_lastStartedRequest->requestID);
    }
    if (m_document) {
        m_document->sourceIndex.removeIf([&ids](auto it) { return matches(it.key(), ids); });
        m_document->content = SummarySegmentRules::stripping(m_document->content, ids);
    }
    publish();
    // m_session is still set here, because nothing has waited since the isCurrent check above.
    if (m_document) {
        try {
            co_await persist(*m_document, m_session->transcriptPath);
        } catch (...) {
            // The document in memory holds the change; the next save writes it.
        }
    }
}

// --------------------------------------------------------------- ignored ids

bool MeetingSummaryCoordinator::isIgnored(const QString& requestID, qint64 generation) const
{
    // The current session is checked first, then the parked entry. An unknown generation counts as
    // not ignored.
    if (isCurrent(generation))
        return m_ignoredRequestIDs.contains(requestID);
    const auto work = m_detached.constFind(generation);
    return work != m_detached.cend() && work->ignoredRequestIDs.contains(requestID);
}

void MeetingSummaryCoordinator::clearIgnored(const QString& requestID, qint64 generation)
{
    if (isCurrent(generation)) {
        m_ignoredRequestIDs.remove(requestID);
        return;
    }
    if (auto work = m_detached.find(generation); work != m_detached.end())
        work->ignoredRequestIDs.remove(requestID);
}

bool MeetingSummaryCoordinator::dropIfIgnored(const QString& requestID, qint64 generation)
{
    if (!isIgnored(requestID, generation))
        return false;
    // The id is forgotten after one drop, so it cannot swallow a later outcome.
    clearIgnored(requestID, generation);
    clearInFlight(generation, requestID);
    if (isCurrent(generation))
        publish();
    return true;
}

void MeetingSummaryCoordinator::clearInFlight(qint64 generation, const QString& requestID)
{
    // Clears only when the ids match, so the outcome of a superseded request cannot erase the
    // record of a newer request in flight.
    if (isCurrent(generation) && m_inFlightRequestID == requestID) {
        m_inFlight.reset();
        m_inFlightRequestID.reset();
        return;
    }
    if (auto work = m_detached.find(generation); work != m_detached.end() && work->inFlightRequestID == requestID) {
        work->inFlight.reset();
        work->inFlightRequestID.reset();
    }
}

// ------------------------------------------------------------------- saving

QCoro::Task<> MeetingSummaryCoordinator::persist(MeetingSummaryDocument document, QString transcriptPath)
{
    // Everything needed after the wait is taken before it: a guard, the record id (the document is
    // moved away), and whether this save writes a final, finished document.
    const auto alive = guard();
    const QString recordID = document.recordID;
    const bool finalFinished = document.isFinal && document.status == MeetingSummaryStatus::finished;
    // The tail is swapped synchronously, before any wait, so the place in the chain is fixed at
    // call time.
    std::shared_ptr<TaskCompletion> predecessor = m_persistenceTail;
    auto mine = TaskCompletion::make();
    m_persistenceTail = mine;
    // Saves end in call order, so after each one the flag describes what the
    // current meeting's sidecar holds now.
    const auto noteSaved = [&](bool saved) {
        // The flag changes only while the coordinator lives and this record is still the current
        // document, so saves of parked meetings never touch it. For example, a failed final save
        // leaves it false, and finalize then saves again instead of taking its shortcut.
        if (!alive.expired() && m_document && m_document->recordID == recordID)
            m_savedFinalFinished = saved && finalFinished;
    };
    try {
        co_await chainedSave(m_store, std::move(predecessor), std::move(mine), std::move(document),
                             std::move(transcriptPath));
    } catch (...) {
        noteSaved(false);
        // The flag is updated before the error goes back to the caller.
        throw;
    }
    noteSaved(true);
}

QCoro::Task<> MeetingSummaryCoordinator::persistParked(MeetingSummaryDocument document, QString transcriptPath)
{
    const QString recordID = document.recordID;
    try {
        co_await persist(std::move(document), std::move(transcriptPath));
    } catch (...) {
        // The failure is only logged; parked work has no error state to publish it to.
        qCWarning(lcSummaries).noquote() << "saving the parked summary of record" << recordID
                                         << "failed:" << errorText(std::current_exception());
    }
}

// ----------------------------------------------------------------- snapshot

void MeetingSummaryCoordinator::publish()
{
    if (m_onChange)
        m_onChange(snapshotValue());
}

MeetingSummaryCoordinatorSnapshot MeetingSummaryCoordinator::snapshotValue() const
{
    // The snapshot carries the number of pending segments and whether a request is in flight, not
    // the segments or the request themselves.
    return {m_state, m_document, m_pending.size(), bool(m_inFlight), m_lastError, workingRecordIDs()};
}

QSet<QString> MeetingSummaryCoordinator::workingRecordIDs() const
{
    QSet<QString> ids;
    // The current record counts as working while active or finalizing, and also in any other state
    // while a request is still in flight. begin uses this set to refuse reopening such a record.
    if (m_document
        && (m_state.is(CoordinatorState::Kind::active) || m_state.is(CoordinatorState::Kind::finalizing) || m_inFlight))
        ids.insert(m_document->recordID);
    for (const DetachedWork& work : m_detached) {
        // A parked record counts as working while it has a request in flight, pending segments, or
        // an active or finalizing document.
        if (work.inFlight || !work.pending.isEmpty() || work.document.status == MeetingSummaryStatus::active
            || work.document.status == MeetingSummaryStatus::finalizing)
            ids.insert(work.document.recordID);
    }
    return ids;
}

bool MeetingSummaryCoordinator::isWorking(const QString& recordID) const
{
    return workingRecordIDs().contains(recordID);
}

const MeetingSummaryCoordinator::DetachedWork* MeetingSummaryCoordinator::parkedWork(qint64 generation) const
{
    const auto work = m_detached.constFind(generation);
    // The pointer refers into m_detached and stays valid only until that entry is removed.
    return work == m_detached.cend() ? nullptr : &*work;
}
