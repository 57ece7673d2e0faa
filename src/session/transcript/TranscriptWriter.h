#pragma once
// Puts transcript text on disk: creates the file's folder (with its parents)
// and replaces the file atomically with the UTF-8 text, so a reader never
// sees half a file. Transcripts are the user's documents: mode 0644.
//
// One serial worker for the process: writes run one at a time, in the order
// they were asked for, on a thread of its own; the caller awaits them.
//
// A write killed half-way leaves its temporary file ("<name>.md.tmp-XXXXXX")
// beside the record. The writer removes such files of ours from the records
// folder once they are more than a minute old (a younger one may belong to a
// write still under way in another process).
#include <QDateTime>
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

    static constexpr qint64 staleTemporaryMs = 60'000;

    // None on success, else what failed and why (already translated). With
    // `sweepFirst`, stale temporary files in the file's folder go first.
    QCoro::Task<std::optional<QString>> write(QString markdown, QString path, bool sweepFirst = false);
    // Removes stale temporary files from `folder` on the writer; returns at once.
    void sweep(QString folder);

    // The write itself, on the calling thread.
    static std::optional<QString> writeNow(const QString& markdown, const QString& path);
    // Whether `name` is one of our temporary record files: "<name>.md.tmp-" and
    // six letters or digits.
    static bool isTemporaryName(const QString& name);
    // Removes from `folder` our temporary record files (regular files of this
    // user) last changed more than a minute before `now`; returns how many.
    static int removeStaleTemporaries(const QString& folder, const QDateTime& now);

private:
    QThreadPool m_pool;
};
