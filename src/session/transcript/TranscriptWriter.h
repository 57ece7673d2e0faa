#pragma once
// Puts transcript text on disk: creates the file's folder (with its parents)
// and replaces the file atomically with the UTF-8 text, so a reader never
// sees half a file. Transcripts are the user's documents: mode 0644.
//
// One serial worker for the process: writes run one at a time, in the order
// they were asked for, on a thread of its own; the caller awaits them.
#include <QString>
#include <QThreadPool>

#include <optional>
#include <qcoro/qcorotask.h>

class TranscriptWriter {
public:
    TranscriptWriter();
    ~TranscriptWriter();
    TranscriptWriter(const TranscriptWriter&) = delete;
    TranscriptWriter& operator=(const TranscriptWriter&) = delete;

    // None on success, else what failed and why (already translated).
    QCoro::Task<std::optional<QString>> write(QString markdown, QString path);

    // The write itself, on the calling thread.
    static std::optional<QString> writeNow(const QString& markdown, const QString& path);

private:
    QThreadPool m_pool;
};
