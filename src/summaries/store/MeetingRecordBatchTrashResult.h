#pragma once
// The outcome of moving several meeting records to the Trash.
#include <QList>
#include <QString>
#include <QStringList>

struct MeetingRecordBatchTrashFailure {
    QString path;    // the transcript that was not moved to the Trash
    QString message; // the description of the error that stopped it

    bool operator==(const MeetingRecordBatchTrashFailure&) const = default;
};

struct MeetingRecordBatchTrashResult {
    QStringList trashedPaths; // the records that went to the Trash, in input order
    QList<MeetingRecordBatchTrashFailure> failures; // in input order

    bool operator==(const MeetingRecordBatchTrashResult&) const = default;
};
