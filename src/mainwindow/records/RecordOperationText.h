#pragma once
// The messages of a failed rename or trash, in the UI language.
#include "summaries/store/MeetingRecordError.h"

#include <QString>
#include <QStringList>

namespace RecordOperationText {
// "这条记录正在使用中，稍后再试。"
QString busy();
// A destination that is taken, or a failed step whose undo failed too.
QString describe(const MeetingRecordOperationError& error);
// What a trash left behind: records still in place, records that went to the
// Trash without their summary, and busy records that were refused. Empty
// when all went well. File names with their extension, one per line.
QString trashOutcome(const QStringList& notTrashed, const QStringList& withoutSidecar, const QStringList& busy);
} // namespace RecordOperationText
