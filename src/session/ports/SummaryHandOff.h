#pragma once
// Where the session hands finished caption segments and the end of a session to
// the meeting-summary coordinator. The summaries subsystem registers its
// implementation; until then the session calls this do-nothing base.
#include "summaries/model/SummarySourceSegment.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class SummaryHandOff {
public:
    virtual ~SummaryHandOff() = default;
    // A session with summaries on began; `recordID` names its record.
    virtual void sessionBegan(quint64 generation, const QString& recordID) { (void)generation; (void)recordID; }
    virtual void ingest(quint64 generation, const QList<SummarySourceSegment>& segments)
    {
        (void)generation;
        (void)segments;
    }
    // The final transcript is on disk: summarise what is left and store the summary.
    virtual QCoro::Task<> finalize(quint64 generation, QList<SummarySourceSegment> remaining, QString transcriptPath)
    {
        (void)generation;
        (void)remaining;
        (void)transcriptPath;
        co_return;
    }
};
