/*
 * Runs the end of a stopped session in two steps joined by m_stop. finalTranscript captures the
 * stop's settings in a Stop, sends the owed translations once more and holds the final-save task
 * under the stop's generation. summaryFinalization then takes that Stop and holds a task that
 * waits for the save, reports it, and, when the summary applies, waits for the hand-over chain
 * before beginning (if needed) and finalizing the summary. Each coroutine gets its own copy of
 * Stop, so the save's results pass through the Stop's shared pointers, and every coroutine checks
 * m_alive after each wait.
 */
#include "session/transcript/SessionEnding.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "session/CaptionState.h"
#include "session/chunks/ClosingTranslations.h"
#include "session/lifecycle/SessionCore.h"
#include "session/transcript/TranscriptSaver.h"
#include "summaries/coordinator/MeetingSummaryDriving.h"
#include "summaries/validation/MeetingSummaryPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

SessionEnding::SessionEnding(CaptionState& state, TranscriptSaver& saver)
    : m_state(state)
    , m_saver(saver)
{
}

// Suspended coroutines hold only weak pointers, so alive.expired() turns true once m_alive is
// released with the members after this body.
SessionEnding::~SessionEnding()
{
    *m_alive = false;
}

QList<MeetingSummaryCandidate> SessionEnding::candidates(const QList<CaptionChunk>& chunks)
{
    QList<MeetingSummaryCandidate> out;
    for (const CaptionChunk& chunk : chunks) {
        if (chunk.isMarker || !TranscriptSaver::hasLetterOrDigit(chunk.en))
            continue;
        MeetingSummaryCandidate candidate;
        // Ids are lower-case without braces, so "{AB12-...}" becomes "ab12-...".
        candidate.id = chunk.id.toString(QUuid::WithoutBraces).toLower();
        candidate.createdAt = chunk.createdAt;
        // The translation is offered only when finished, non-empty, not a draft and not a "⚠"
        // note; otherwise preferredText stays unset and only the source is offered.
        if (chunk.translationComplete && !chunk.zh.isEmpty() && !chunk.isDraft && !chunk.zh.startsWith(QChar(0x26A0)))
            candidate.preferredText = chunk.zh;
        candidate.fallbackText = chunk.en;
        out.append(candidate);
    }
    return out;
}

void SessionEnding::finalTranscript(const SessionLifecycle::StoppedSession& stopped)
{
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    Stop stop;
    stop.generation = stopped.generation;
    // The summary is finalised only if the running summary generation is this stop's and captions
    // are not going to the extension.
    stop.summarize = rt.meetingSummaryGeneration && *rt.meetingSummaryGeneration == stopped.generation
        && !s.captionsToExtension();
    stop.recordID = s.meetingSummaryRecordID();
    stop.startedAt = s.sessionStartedAt();
    stop.targetLanguage = s.targetLang();
    stop.aliases = MeetingSummaryPreferences::normalizedAliases(s.summaryAliasesText());
    stop.began = s.meetingSummarySessionBegan();
    // Shared so that runFinalization's copy of Stop sees what runFinalSave's copy writes.
    stop.remaining = std::make_shared<QList<SummarySourceSegment>>();
    stop.saved = std::make_shared<std::optional<TranscriptSaveResult>>();

    // The send happens before the save task starts, so the save's settled() wait covers these
    // translations.
    s.core().chunkFlow().closing().send();
    // Held under the stop's generation: only this stop's release clears the handle.
    rt.finalTranscriptTask.hold(stop.generation, runFinalSave(stop, s.meetingLanguageTimeline().localeIDs,
                                                              stopped.meetingContextSnapshot));
    m_stop = std::move(stop);
}

QCoro::Task<> SessionEnding::runFinalSave(Stop stop, QStringList localeIDs, std::optional<MeetingContext> meeting)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    co_await s.core().chunkFlow().closing().settled();
    if (alive.expired())
        co_return;
    // No session starts while the final save is pending: these are still the
    // stopped session's chunks.
    const QList<CaptionChunk> chunks = s.chunks();
    // Counted only for the log line; such rows are still written, without a translation.
    const qsizetype untranslated = std::count_if(chunks.begin(), chunks.end(), [](const CaptionChunk& c) {
        return !c.isMarker && !c.translationComplete && TranscriptSaver::hasLetterOrDigit(c.en);
    });
    if (untranslated > 0)
        qCInfo(lcTranscribe, "final record: %lld paragraph(s) without a translation", (long long)untranslated);
    SessionRuntime& rt = s.runtime();
    // The remaining segments come from the same chunks as the record, so summary and file agree.
    if (stop.summarize && rt.meetingSummaryBuffer)
        *stop.remaining = rt.meetingSummaryBuffer->finalize(candidates(chunks));
    *stop.saved = co_await m_saver.saveTranscript(true, chunks, stop.generation, std::move(localeIDs),
                                                  std::move(meeting));
}

void SessionEnding::summaryFinalization(const SessionLifecycle::StoppedSession& stopped)
{
    // A call for another generation is ignored: e.g. a summaryFinalization for stop 7 after
    // finalTranscript for stop 8 does nothing.
    if (!m_stop || m_stop->generation != stopped.generation)
        return;
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    Stop stop = std::move(*m_stop);
    m_stop.reset();
    MeetingSummaryDriving* coordinator = &s.meetingSummaryCoordinator();
    if (stop.summarize && stop.recordID)
        s.setBusySummaryRecordIDs(s.busySummaryRecordIDs() + QSet<QString>{*stop.recordID});
    const quint64 generation = stop.generation;
    // The finished() handles are taken at this call, so the finalization waits for the tasks held
    // at this moment.
    rt.meetingSummaryFinalizationTask.hold(
        generation, runFinalization(std::move(stop), rt.finalTranscriptTask.finished(),
                                    rt.meetingSummaryIngressTask.finished(), coordinator));
}

void SessionEnding::reportSave(const Stop& stop, const TranscriptSaveResult& result)
{
    CaptionState& s = m_state;
    // Reported only when the current generation is exactly one above the stop's and nothing runs
    // or starts: stop 4 reports at 5, not at 6.
    if (s.runtime().sessionGen.current() != stop.generation + 1 || s.running() || s.starting())
        return;
    // A failed save that kept an earlier file is told first, then a plain failure, then a
    // relocated save, then a normal one.
    if (result.failed() && result.kept)
        s.setStatus(L10n::tr(QStringLiteral("已停止 · 最后的内容未能保存（%@），保留了上次保存的记录 %@"),
                             {*result.error, QDir::toNativeSeparators(*result.kept)}));
    else if (result.failed())
        s.setStatus(L10n::tr(QStringLiteral("已停止 · 记录保存失败: %@"), {*result.error}));
    else if (result.path && result.relocated)
        s.setStatus(L10n::tr(QStringLiteral("已停止 · 记录文件夹无法写入，记录已存到 %@"),
                             {QDir::toNativeSeparators(*result.path)}));
    else if (result.path)
        s.setStatus(L10n::tr(QStringLiteral("已停止 · 记录已存 %@"), {QFileInfo(*result.path).fileName()}));
}

QCoro::Task<> SessionEnding::runFinalization(Stop stop, QCoro::Task<> finalSave, QCoro::Task<> ingress,
                                             MeetingSummaryDriving* coordinator)
{
    std::weak_ptr<bool> alive = m_alive;
    co_await finalSave;
    if (alive.expired())
        co_return;
    CaptionState& s = m_state;
    SessionRuntime& rt = s.runtime();
    const TranscriptSaveResult result = stop.saved->value_or(TranscriptSaveResult::skipped());
    reportSave(stop, result);
    // The save's handle is released before the summary waits, so a new save is not held behind the
    // summary.
    rt.finalTranscriptTask.release(stop.generation);
    qCInfo(lcTranscribe, "session ended: %s", result.path ? "record saved" : "no record");

    if (stop.summarize && result.path && stop.recordID && stop.startedAt) {
        const qint64 gen = qint64(stop.generation);
        // Waiting for the hand-over chain puts every queued hand-over before the finalize.
        co_await ingress;
        if (alive.expired())
            co_return;
        if (!stop.began)
            coordinator->begin(gen, *stop.recordID, *result.path, *stop.startedAt, stop.targetLanguage, stop.aliases);
        co_await coordinator->finalize(*stop.remaining, *result.path, gen);
        if (alive.expired())
            co_return;
    }

    // Reached also when no summary was made, so the busy mark and the records page reload are
    // cleared either way.
    rt.meetingSummaryFinalizationTask.release(stop.generation);
    if (stop.recordID) {
        QSet<QString> busy = s.busySummaryRecordIDs();
        busy.remove(*stop.recordID);
        s.setBusySummaryRecordIDs(busy);
    }
    s.setSummaryDiskRevision(s.summaryDiskRevision() + 1);
}

QCoro::Task<> SessionEnding::waitForPendingMeetingFinalization()
{
    std::weak_ptr<bool> alive = m_alive;
    // Each finished() is read only after the previous wait ends, so a task held in the meantime is
    // still awaited.
    co_await m_state.runtime().finalTranscriptTask.finished();
    if (alive.expired())
        co_return;
    co_await m_state.runtime().meetingSummaryFinalizationTask.finished();
    if (alive.expired())
        co_return;
    co_await m_state.runtime().meetingSummaryRetryTask.finished();
}
