#pragma once
// The records list's context menu without widgets: which records it acts on
// and which entries it offers.
//
// Targets: the whole selection when the clicked row is selected, else the
// clicked row alone; only records listed now, in list order. One target:
// open, show in the file manager, rename, a separator, delete. Several:
// delete only. None: nothing.
#include "session/records/TranscriptFile.h"

#include <QList>
#include <QSet>
#include <QString>

namespace RecordMenuPlan {

enum class Entry { open, reveal, rename, separator, remove };

// `clicked` is the path of the row under the pointer (empty: none).
QList<TranscriptFile> targets(const QList<TranscriptFile>& shown, const QSet<QString>& selection,
                              const QString& clicked);
QList<Entry> entries(qsizetype targetCount);
// The looked-up text of an entry (empty for the separator).
QString text(Entry entry);

} // namespace RecordMenuPlan
