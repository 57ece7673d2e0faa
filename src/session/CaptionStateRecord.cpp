// The session object's meeting record: transcript saves, the summary
// hand-over and retry, the wait before quitting, and the summary coordinator
// with its change reports. The work is SessionCore's (session/transcript/).
#include "session/CaptionState.h"

#include "session/lifecycle/SessionCore.h"
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/store/MeetingSummaryStore.h"

#include <QMutex>
#include <QPointer>
#include <QMutexLocker>

namespace {
// The session token as the summary client reads it, from any thread.
struct SharedToken {
    QMutex mutex;
    QString value;
    QString read()
    {
        QMutexLocker locker(&mutex);
        return value;
    }
    void write(const QString& token)
    {
        QMutexLocker locker(&mutex);
        value = token;
    }
};

// The service's coordinator with the client and the sidecar store it uses,
// kept together for the life of the session object.
struct ServiceSummaries {
    MeetingSummaryClient client;
    MeetingSummaryStore store;
    MeetingSummaryCoordinator coordinator;
    ServiceSummaries(MeetingSummaryClient::TokenProvider token, MeetingSummaryCoordinator::OnChange onChange)
        : client(std::move(token))
        , coordinator(client, store, std::move(onChange))
    {
    }
};
} // namespace

void CaptionState::scheduleTranscriptSave()
{
    core().transcript().scheduleTranscriptSave();
}

bool CaptionState::worthSaving() const
{
    const auto startedAt = sessionStartedAt();
    return startedAt && TranscriptSaver::worthSaving(m_chunks, *startedAt, m_clock->now());
}

void CaptionState::queueTranslatedChunksForMeetingSummary(const QDateTime& now)
{
    core().summaryFeed().queueTranslatedChunks(now);
}

bool CaptionState::canRetryMeetingSummary(const std::optional<QString>& recordID) const
{
    return const_cast<CaptionState*>(this)->core().summaryFeed().canRetry(recordID);
}

void CaptionState::retryMeetingSummary(const MeetingSummaryDocument& document, const QString& transcriptPath)
{
    core().summaryFeed().retry(document, transcriptPath);
}

QCoro::Task<> CaptionState::waitForPendingMeetingFinalization()
{
    return core().ending().waitForPendingMeetingFinalization();
}

bool CaptionState::hasPendingFinalWork() const
{
    return m_drainingTranscription || m_runtime.finalTranscriptTask.isRunning()
        || m_runtime.meetingSummaryFinalizationTask.isRunning() || m_runtime.meetingSummaryRetryTask.isRunning();
}

MeetingSummaryDriving& CaptionState::meetingSummaryCoordinator()
{
    if (m_summaryCoordinator)
        return *m_summaryCoordinator;
    QPointer<CaptionState> self(this);
    // The coordinator reports on the main thread, inside its change: a report
    // of the summary generation in force is kept for the views, one of any
    // other generation (an earlier session, a saved record's retry) means its
    // summary file changed.
    auto onChange = [self](const MeetingSummaryCoordinatorSnapshot& snapshot) {
        if (!self)
            return;
        const std::optional<quint64> ours = self->runtime().meetingSummaryGeneration;
        const bool idle = snapshot.state.is(CoordinatorState::Kind::idle);
        const bool same = idle ? !ours : (ours && qint64(*ours) == snapshot.state.generation);
        if (same)
            self->setMeetingSummarySnapshot(snapshot);
        else
            self->setSummaryDiskRevision(self->summaryDiskRevision() + 1);
    };
    if (m_summaryCoordinatorFactory) {
        m_summaryCoordinator = m_summaryCoordinatorFactory(std::move(onChange));
    } else {
        auto token = std::make_shared<SharedToken>();
        token->write(m_sessionToken);
        connect(this, &CaptionState::sessionTokenChanged, this, [this, token] { token->write(m_sessionToken); });
        auto summaries = std::make_shared<ServiceSummaries>([token] { return token->read(); }, std::move(onChange));
        m_summaryCoordinator = std::shared_ptr<MeetingSummaryDriving>(summaries, &summaries->coordinator);
    }
    return *m_summaryCoordinator;
}
