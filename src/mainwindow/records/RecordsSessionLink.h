#pragma once
// What the records page needs of the caption session: the summary
// coordinator's live snapshot, the records the session is still working on,
// the transcript it is still writing, and the re-run of a stored summary;
// with a signal for each change. Main thread only.
#include "summaries/coordinator/MeetingSummaryCoordinatorSnapshot.h"
#include "summaries/model/MeetingSummaryDocument.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class RecordsSessionLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<MeetingSummaryCoordinatorSnapshot> summarySnapshot() const = 0;
    // Records whose summary is being produced or re-run.
    virtual QSet<QString> busyRecordIDs() const = 0;
    // The transcript a starting, running or finishing session still writes;
    // empty when there is none.
    virtual QString writingTranscriptPath() const = 0;
    // Whether the session would re-run the summary of `recordID` now (no
    // captions running or starting, consent given, nothing else working on
    // that record). A session that cannot re-run summaries answers false.
    virtual bool canRetrySummary(const QString& recordID) const
    {
        Q_UNUSED(recordID);
        return false;
    }
    // Re-runs the stored summary `document` of the transcript at `transcriptPath`.
    virtual void retrySummary(const MeetingSummaryDocument& document, const QString& transcriptPath)
    {
        Q_UNUSED(document);
        Q_UNUSED(transcriptPath);
    }

Q_SIGNALS:
    void summarySnapshotChanged();
    void summaryDiskRevisionChanged();
    void busyChanged();
    // What canRetrySummary answers may have changed.
    void summaryRetryChanged();
};
