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

private:
    QPointer<CaptionState> m_state;
};
