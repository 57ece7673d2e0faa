/*
 * Feeds finished, translated caption chunks of the running session into the meeting-summary
 * coordinator, and retracts or re-runs summaries. Work for the coordinator is queued through
 * chain, a series of tasks held in the session runtime where each link first awaits the one held
 * before it, so begin, accept and retract reach the coordinator in the order they were queued.
 * Periodic ticks wait for that series but are not part of it. Retries take a separate retry slot,
 * mark the record busy while they run and always end in endRetry. Coroutines watch a weak pointer
 * to m_alive and stop touching the state once the feed is gone.
 */
#include "session/transcript/MeetingSummaryFeed.h"

#include "session/CaptionState.h"
#include "summaries/coordinator/MeetingSummaryDriving.h"
#include "summaries/validation/MeetingSummaryPreferences.h"

#include <algorithm>

namespace {
// Lower-case without braces, so the same chunk always maps to the same key in emittedIDs and in
// the coordinator.
QString segmentID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

QCoro::Task<> tickAfter(QCoro::Task<> previous, std::weak_ptr<bool> alive, MeetingSummaryDriving* coordinator,
                        QDateTime now, qint64 generation)
{
    // Waits for the queued ingress work first, so the tick sees every segment queued before it.
    co_await previous;
    if (alive.expired())
        co_return;
    co_await coordinator->tick(now, generation);
}
} // namespace

MeetingSummaryFeed::MeetingSummaryFeed(CaptionState& state, TranscriptPath transcriptPath)
    : m_state(state)
    , m_transcriptPath(std::move(transcriptPath))
{
}

MeetingSummaryFeed::~MeetingSummaryFeed()
{
    *m_alive = false;
}

SummarySourceSegment MeetingSummaryFeed::segment(const QString& id, const QDateTime& startedAt,
                                                 const QDateTime& createdAt, const QString& text)
{
    // Whole seconds from the buffer's start to the chunk's creation, truncated and never negative:
    // started 10:00:00 and created 10:01:05.9 gives 65; a chunk created before the start gives 0.
    return SummarySourceSegment{id, int(std::max<qint64>(0, startedAt.msecsTo(createdAt) / 1000)), text.trimmed()};
}

bool MeetingSummaryFeed::idle() const
{
    return !m_state.running() && !m_state.starting();
}

void MeetingSummaryFeed::chain(std::function<QCoro::Task<>()> step)
{
    SessionRuntime& rt = m_state.runtime();
    // Each link gets a new number and holds the slot under it, so a finishing link releases only
    // its own hold and never a newer link's.
    const quint64 link = ++rt.meetingSummaryIngressLink;
    rt.meetingSummaryIngressTask.hold(
        link, runLink(rt.meetingSummaryIngressTask.finished(), std::move(step), m_alive, &m_state, link));
}

QCoro::Task<> MeetingSummaryFeed::runLink(QCoro::Task<> previous, std::function<QCoro::Task<>()> step,
                                          std::weak_ptr<bool> alive, CaptionState* state, quint64 link)
{
    co_await previous;
    // The weak pointer expires once its shared owner, the feed's m_alive, is destroyed with the
    // feed; from then on the step does not run.
    if (alive.expired())
        co_return;
    co_await step();
    if (!alive.expired())
        state->runtime().meetingSummaryIngressTask.release(link);
}

void MeetingSummaryFeed::queueTranslatedChunks(const QDateTime& now)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    const quint64 generation = rt.sessionGen.current();
    // Chunks are queued only while the summary belongs to the current session generation and
    // everything needed to begin a record is set; otherwise the call does nothing.
    if (!rt.meetingSummaryGeneration || *rt.meetingSummaryGeneration != generation || !rt.meetingSummaryBuffer
        || !s.sessionStartedAt() || !s.meetingSummaryRecordID() || !s.worthSaving())
        return;
    const QString path = m_transcriptPath();
    MeetingSummaryDriving* coordinator = &s.meetingSummaryCoordinator();
    const qint64 gen = qint64(generation);

    if (!s.meetingSummarySessionBegan()) {
        // The flag is set before the begin step runs, so a second call in the same session cannot
        // queue a second begin.
        s.setMeetingSummarySessionBegan(true);
        // All values are copied when the step is queued, so later changes to the target language
        // or aliases do not alter a begin still waiting.
        chain([coordinator, gen, record = *s.meetingSummaryRecordID(), path, startedAt = *s.sessionStartedAt(),
               target = s.targetLang(),
               aliases = MeetingSummaryPreferences::normalizedAliases(s.summaryAliasesText())]() -> QCoro::Task<> {
            coordinator->begin(gen, record, path, startedAt, target, aliases);
            co_return;
        });
    }

    MeetingSummaryLifecycleBuffer& buffer = *rt.meetingSummaryBuffer;
    QList<SummarySourceSegment> segments;
    for (qsizetype i = 0; i < s.chunks().size(); ++i) {
        const CaptionChunk& chunk = s.chunkAt(i);
        // Only a chunk whose source is final and whose translation is complete counts; markers,
        // drafts and chunks without translated text are skipped.
        if (!chunk.sourceFinal || !chunk.translationComplete || chunk.isMarker || chunk.isDraft || chunk.zh.isEmpty())
            continue;
        const QString id = segmentID(chunk.id);
        if (buffer.emittedIDs.contains(id) || chunk.zh.trimmed().isEmpty())
            continue;
        // The chunk is marked as emitted when it is queued, not when the coordinator takes it, so
        // a later call before the step runs does not queue it twice.
        buffer.emittedIDs.insert(id);
        segments.append(segment(id, buffer.startedAt, chunk.createdAt, chunk.zh));
    }
    if (!segments.isEmpty()) {
        chain([coordinator, gen, segments]() -> QCoro::Task<> {
            for (const SummarySourceSegment& one : segments)
                coordinator->accept(one, gen);
            co_return;
        });
    }

    const auto last = s.lastMeetingSummaryEvaluationAt();
    // Ticks run at most once per tickIntervalMs; the first call of a session always ticks because
    // no evaluation time is set yet.
    if (!last || last->msecsTo(now) >= tickIntervalMs) {
        s.setLastMeetingSummaryEvaluationAt(now);
        // The tick coroutine is started and dropped rather than held in the runtime, and later
        // chain links do not wait for it.
        auto ticking = tickAfter(rt.meetingSummaryIngressTask.finished(), m_alive, coordinator, now, gen);
        (void)ticking; // not kept: it ends by itself
    }
}

void MeetingSummaryFeed::retract(const QSet<QUuid>& ids)
{
    SessionRuntime& rt = m_state.runtime();
    if (ids.isEmpty() || !rt.meetingSummaryGeneration || !rt.meetingSummaryBuffer)
        return;
    QSet<QString> segmentIDs;
    for (const QUuid& id : ids) {
        segmentIDs.insert(segmentID(id));
        // Forgetting the IDs lets the same chunks be queued again if they later become final and
        // translated.
        rt.meetingSummaryBuffer->emittedIDs.remove(segmentID(id));
    }
    MeetingSummaryDriving* coordinator = &m_state.meetingSummaryCoordinator();
    chain([coordinator, segmentIDs, gen = qint64(*rt.meetingSummaryGeneration)]() -> QCoro::Task<> {
        co_await coordinator->retract(segmentIDs, gen);
    });
}

bool MeetingSummaryFeed::canRetry(const std::optional<QString>& recordID) const
{
    const CaptionState& s = m_state;
    if (!recordID || recordID->isEmpty())
        return false;
    // Summaries must be both consented to and enabled, the record must not already be busy or
    // being worked on by the coordinator, and no session may be running or starting.
    if (s.summaryConsent() != MeetingSummaryConsent::enabled || !s.meetingSummariesEnabled())
        return false;
    if (s.busySummaryRecordIDs().contains(*recordID))
        return false;
    if (const auto snapshot = s.meetingSummarySnapshot(); snapshot && snapshot->workingRecordIDs.contains(*recordID))
        return false;
    return idle();
}

void MeetingSummaryFeed::retry(const MeetingSummaryDocument& document, const QString& transcriptPath)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    if (document.status != MeetingSummaryStatus::failed && document.status != MeetingSummaryStatus::interrupted)
        return;
    if (!canRetry(document.recordID))
        return;
    const QString record = document.recordID;
    const auto snapshot = s.meetingSummarySnapshot();
    const quint64 owner = ++m_retryOwner;
    // When the coordinator's last snapshot is this very record in the failed state with a live
    // generation, only the final step is redone; every other case rebuilds the summary from the
    // stored source segments.
    if (snapshot && snapshot->document && snapshot->document->recordID == record && rt.meetingSummaryGeneration
        && snapshot->state.is(CoordinatorState::Kind::failed)) {
        s.setBusySummaryRecordIDs(s.busySummaryRecordIDs() + QSet<QString>{record});
        rt.meetingSummaryRetryTask.hold(
            owner, runFinishingRetry(record, transcriptPath, *rt.meetingSummaryGeneration, owner));
        return;
    }

    QList<SummarySourceSegment> segments = document.sourceIndex.values();
    // A document without source segments cannot be rebuilt, and it returns before the record is
    // marked busy.
    if (segments.isEmpty())
        return;
    std::sort(segments.begin(), segments.end(), [](const SummarySourceSegment& a, const SummarySourceSegment& b) {
        return a.startSeconds != b.startSeconds ? a.startSeconds < b.startSeconds : a.id < b.id;
    });
    // The start time is worked back from the last segment: updated at 11:00:00 with the last
    // segment at 3600 s gives a start of 10:00:00.
    const QDateTime startedAt = document.updatedAt.addSecs(-qint64(segments.last().startSeconds));
    s.setBusySummaryRecordIDs(s.busySummaryRecordIDs() + QSet<QString>{record});
    rt.meetingSummaryRetryTask.hold(
        owner, runRebuildingRetry(document, transcriptPath, std::move(segments), startedAt, s.targetLang(),
                                  MeetingSummaryPreferences::normalizedAliases(s.summaryAliasesText()), owner));
}

QCoro::Task<> MeetingSummaryFeed::runFinishingRetry(QString recordID, QString transcriptPath, quint64 generation,
                                                    quint64 owner)
{
    std::weak_ptr<bool> alive = m_alive;
    co_await m_state.meetingSummaryCoordinator().retryFinal(transcriptPath, qint64(generation));
    if (alive.expired())
        co_return;
    endRetry(recordID, owner);
}

QCoro::Task<> MeetingSummaryFeed::runRebuildingRetry(MeetingSummaryDocument document, QString transcriptPath,
                                                     QList<SummarySourceSegment> segments, QDateTime startedAt,
                                                     QString target, QStringList aliases, quint64 owner)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    MeetingSummaryDriving& coordinator = s.meetingSummaryCoordinator();
    // The record may still be in the coordinator's hands, and a session may
    // have started since the retry was asked for: the retry then gives way.
    if (coordinator.isWorking(document.recordID) || !idle()) {
        endRetry(document.recordID, owner);
        co_return;
    }
    // One above both the current session generation and any earlier retry generation, so stale
    // work tagged with either is never mistaken for this retry: session 4 and previous retry 6
    // give 7.
    const quint64 generation = std::max(rt.sessionGen.current(), rt.meetingSummaryRetryGeneration) + 1;
    rt.meetingSummaryRetryGeneration = generation;
    rt.meetingSummaryGeneration = generation;
    s.setMeetingSummaryRecordID(document.recordID);
    // The old snapshot is cleared so that the failed state of the earlier run no longer shows for
    // this record.
    s.setMeetingSummarySnapshot(std::nullopt);
    coordinator.begin(qint64(generation), document.recordID, transcriptPath, startedAt, target, aliases);
    for (const SummarySourceSegment& one : std::as_const(segments))
        coordinator.accept(one, qint64(generation));
    co_await coordinator.finalize({}, transcriptPath, qint64(generation));
    if (alive.expired())
        co_return;
    endRetry(document.recordID, owner);
}

void MeetingSummaryFeed::endRetry(const QString& recordID, quint64 owner)
{
    CaptionState& s = m_state;
    s.runtime().meetingSummaryRetryTask.release(owner);
    QSet<QString> busy = s.busySummaryRecordIDs();
    busy.remove(recordID);
    s.setBusySummaryRecordIDs(busy);
    // The disk revision is bumped on every end of a retry, including one that gave way without any
    // work.
    s.setSummaryDiskRevision(s.summaryDiskRevision() + 1);
}
