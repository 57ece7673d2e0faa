#pragma once
// The records page's view of the one CaptionState.
#include "mainwindow/records/RecordsSessionLink.h"

#include <QPointer>

class CaptionState;

class CaptionStateRecordsLink final : public RecordsSessionLink {
    Q_OBJECT
public:
    explicit CaptionStateRecordsLink(CaptionState* state, QObject* parent = nullptr);

    // The session's last report of the summary coordinator.
    std::optional<MeetingSummaryCoordinatorSnapshot> summarySnapshot() const override;
    QSet<QString> busyRecordIDs() const override;
    QString writingTranscriptPath() const override;
    // CaptionState::canRetryMeetingSummary and retryMeetingSummary.
    bool canRetrySummary(const QString& recordID) const override;
    void retrySummary(const MeetingSummaryDocument& document, const QString& transcriptPath) override;

private:
    QPointer<CaptionState> m_state;
};
