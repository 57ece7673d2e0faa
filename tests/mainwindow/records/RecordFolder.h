#pragma once
// Records folders for the records page tests: transcripts with chosen
// modification times and summary sidecars saved through a store of their own.
#include "session/records/TranscriptFile.h"
#include "support/RunTask.h"
#include "summaries/store/MeetingSummaryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>

namespace RecordFolder {

inline QString write(const QString& folder, const QString& name, const QByteArray& bytes, int minutesAgo = 0)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    file.write(bytes);
    file.flush(); // the close must not stamp the time again
    const QDateTime when = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    file.setFileTime(when, QFileDevice::FileModificationTime);
    return path;
}

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString newRecordID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline MeetingSummaryDocument document(MeetingSummaryStatus status, bool withSegments)
{
    MeetingSummaryDocument d;
    d.recordID = newRecordID();
    d.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    d.status = status;
    d.isFinal = status == MeetingSummaryStatus::finished;
    if (withSegments)
        d.sourceIndex.insert(QStringLiteral("s1"), SummarySourceSegment{QStringLiteral("s1"), 0, QStringLiteral("hello")});
    return d;
}

// Saves `document` beside `transcript` (the store records its name and fingerprint),
// keeping the transcript's modification time.
inline MeetingSummaryDocument saveSidecar(MeetingSummaryDocument document, const QString& transcript)
{
    MeetingSummaryStore store;
    runTask(store.save(document, transcript));
    document.transcriptFileName = QFileInfo(transcript).fileName();
    return document;
}

} // namespace RecordFolder
