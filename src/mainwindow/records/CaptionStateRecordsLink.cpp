#include "mainwindow/records/CaptionStateRecordsLink.h"

#include "session/CaptionState.h"

CaptionStateRecordsLink::CaptionStateRecordsLink(CaptionState* state, QObject* parent)
    : RecordsSessionLink(parent)
    , m_state(state)
{
    connect(state, &CaptionState::summaryDiskRevisionChanged, this,
            &RecordsSessionLink::summaryDiskRevisionChanged);
    for (auto signal : {&CaptionState::busySummaryRecordIDsChanged, &CaptionState::transcriptPathChanged,
                        &CaptionState::runningChanged, &CaptionState::startingChanged})
        connect(state, signal, this, &RecordsSessionLink::busyChanged);
    connect(state, &CaptionState::meetingSummarySnapshotChanged, this, [this] {
        Q_EMIT summarySnapshotChanged();
        Q_EMIT busyChanged();
    });
}

std::optional<MeetingSummaryCoordinatorSnapshot> CaptionStateRecordsLink::summarySnapshot() const
{
    return m_state ? m_state->meetingSummarySnapshot() : std::nullopt;
}

QSet<QString> CaptionStateRecordsLink::busyRecordIDs() const
{
    if (!m_state)
        return {};
    QSet<QString> ids = m_state->busySummaryRecordIDs();
    if (const auto snapshot = summarySnapshot())
        ids.unite(snapshot->workingRecordIDs);
    return ids;
}

QString CaptionStateRecordsLink::writingTranscriptPath() const
{
    if (!m_state)
        return {};
    const bool writing =
        m_state->running() || m_state->starting() || m_state->runtime().finalTranscriptTask.isRunning();
    return writing ? m_state->transcriptPath() : QString();
}
