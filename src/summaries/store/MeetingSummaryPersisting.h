#pragma once
// What the summary coordinator needs of the sidecar store: saving a document
// beside its transcript. Throws a MeetingRecordError when the save failed.
#include "summaries/model/MeetingSummaryDocument.h"

#include <QString>
#include <qcoro/qcorotask.h>

class MeetingSummaryPersisting {
public:
    virtual ~MeetingSummaryPersisting() = default;

    virtual QCoro::Task<> save(MeetingSummaryDocument document, QString transcriptPath) = 0;
};
