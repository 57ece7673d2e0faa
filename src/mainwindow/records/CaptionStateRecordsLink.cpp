/*
 * Adapts the single CaptionState to the records page's RecordsSessionLink interface: state signals
 * are forwarded as the link's change signals, and the link's queries read the state. The state is
 * held through a QPointer, so once it is destroyed every query returns its empty value and
 * retrySummary does nothing.
 */
#include "mainwindow/records/CaptionStateRecordsLink.h"

#include "session/CaptionState.h"

CaptionStateRecordsLink::CaptionStateRecordsLink(CaptionState* state, QObject* parent)
    : RecordsSessionLink(parent)
    , m_state(state)
{
    connect(state, &CaptionState::summaryDiskRevisionChanged, this,
            &RecordsSessionLink::summaryDiskRevisionChanged);
    // busyChanged is raised by each signal that can change busyRecordIDs or writingTranscriptPath.
    for (auto signal : {&CaptionState::busySummaryRecordIDsChanged, &CaptionState::transcriptPathChanged,
                        &CaptionState::runningChanged, &CaptionState::startingChanged})
        connect(state, signal, this, &RecordsSessionLink::busyChanged);
    // A new snapshot changes both the shown summary and the busy set, because busyRecordIDs adds
    // the snapshot's working record IDs.
    connect(state, &CaptionState::meetingSummarySnapshotChanged, this, [this] {
        Q_EMIT summarySnapshotChanged();
        Q_EMIT busyChanged();
    });
    // What the session's retry check reads.
    for (auto signal : {&CaptionState::summaryConsentChanged, &CaptionState::meetingSummariesEnabledChanged,
                        &CaptionState::busySummaryRecordIDsChanged, &CaptionState::meetingSummarySnapshotChanged,
                        &CaptionState::runningChanged, &CaptionState::startingChanged})
        connect(state, signal, this, &RecordsSessionLink::summaryRetryChanged);
}

bool CaptionStateRecordsLink::canRetrySummary(const QString& recordID) const
{
    return m_state && m_state->canRetryMeetingSummary(recordID);
}

void CaptionStateRecordsLink::retrySummary(const MeetingSummaryDocument& document, const QString& transcriptPath)
{
    if (m_state)
        m_state->retryMeetingSummary(document, transcriptPath);
}

std::optional<MeetingSummaryCoordinatorSnapshot> CaptionStateRecordsLink::summarySnapshot() const
{
    return m_state ? m_state->meetingSummarySnapshot() : std::nullopt;
}

QSet<QString> CaptionStateRecordsLink::busyRecordIDs() const
{
    if (!m_state)
        return {};
    // Records the state marks busy are joined with those the coordinator is working on; an ID in
    // both appears once in the set.
    QSet<QString> ids = m_state->busySummaryRecordIDs();
    if (const auto snapshot = summarySnapshot())
        ids.unite(snapshot->workingRecordIDs);
    return ids;
}

QString CaptionStateRecordsLink::writingTranscriptPath() const
{
    if (!m_state)
        return {};
    // The transcript counts as being written while a session runs or starts, or while the final
    // transcript task still runs after it stops; otherwise the path is empty.
    const bool writing =
        m_state->running() || m_state->starting() || m_state->runtime().finalTranscriptTask.isRunning();
    return writing ? m_state->transcriptPath() : QString();
}
