#pragma once
// What the records page needs of the caption session: the summary
// coordinator's live snapshot, the records the session is still working on,
// and the transcript it is still writing; with a signal for each change.
// Main thread only.
#include "summaries/coordinator/MeetingSummaryCoordinatorSnapshot.h"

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

Q_SIGNALS:
    void summarySnapshotChanged();
    void summaryDiskRevisionChanged();
    void busyChanged();
};
