#pragma once
// What the caption session hands the meeting summaries while captions run and
// when they stop, and what it reads back. MeetingSummaryCoordinator implements
// it; the session holds only this interface.
//
// Generations: each caption session (or re-run of a saved summary) takes a
// number above every earlier one; calls for another generation than the
// current meeting's go to that meeting's parked work or are ignored.
#include "summaries/coordinator/MeetingSummaryCoordinatorSnapshot.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class MeetingSummaryDriving {
public:
    virtual ~MeetingSummaryDriving() = default;

    // Opens a meeting record (a new caption session, or the re-run of a saved summary).
    virtual void begin(qint64 generation, const QString& recordID, const QString& transcriptPath,
                       const QDateTime& startedAt, const QString& targetLanguage, const QStringList& aliases)
        = 0;
    // One finished caption, in caption order.
    virtual void accept(const SummarySourceSegment& segment, qint64 generation) = 0;
    // Captions the session dropped again, by chunk id.
    virtual QCoro::Task<> retract(QSet<QString> ids, qint64 generation) = 0;
    // At most every 5 s while the meeting runs; may send an incremental request.
    virtual QCoro::Task<> tick(QDateTime now, qint64 generation) = 0;
    // At stop: the leftover segments, then final requests until nothing is pending.
    virtual QCoro::Task<> finalize(QList<SummarySourceSegment> remaining, QString transcriptPath,
                                   qint64 generation)
        = 0;
    // Retries a failed final pass of the current meeting.
    virtual QCoro::Task<> retryFinal(QString transcriptPath, qint64 generation) = 0;

    virtual MeetingSummaryCoordinatorSnapshot snapshot() const = 0;
    virtual bool isWorking(const QString& recordID) const = 0;
};
