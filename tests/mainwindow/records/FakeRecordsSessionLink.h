/*
 * Stands in for the session link through public fields that the test sets directly. Each query
 * override returns its field as it is, and retrySummary only appends its arguments to retries.
 * setSnapshot is the one path here that emits summarySnapshotChanged, so assigning snapshot
 * directly sends no signal.
 */
#pragma once
// A session as the records page sees it, set by the test.
#include "mainwindow/records/RecordsSessionLink.h"

class FakeRecordsSessionLink final : public RecordsSessionLink {
    Q_OBJECT
public:
    std::optional<MeetingSummaryCoordinatorSnapshot> snapshot;
    QSet<QString> busy;
    QString writing;
    bool retryAllowed = false;
    QList<std::pair<MeetingSummaryDocument, QString>> retries; // every retrySummary call

    std::optional<MeetingSummaryCoordinatorSnapshot> summarySnapshot() const override { return snapshot; }
    QSet<QString> busyRecordIDs() const override { return busy; }
    QString writingTranscriptPath() const override { return writing; }
    // Gives the same answer for every path, so a test cannot allow a retry for one record and
    // refuse it for another.
    bool canRetrySummary(const QString&) const override { return retryAllowed; }
    void retrySummary(const MeetingSummaryDocument& document, const QString& transcriptPath) override
    {
        retries.append({document, transcriptPath});
    }

    void setSnapshot(std::optional<MeetingSummaryCoordinatorSnapshot> value)
    {
        snapshot = std::move(value);
        Q_EMIT summarySnapshotChanged();
    }
};
