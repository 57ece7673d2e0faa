#pragma once
// Puts transcript text on disk: creates the file's folder (with its parents)
// and replaces the file atomically with the UTF-8 text, so a reader never
// sees half a file. Transcripts are the user's documents: mode 0644.
//
// One serial worker for the process: writes run one at a time, in the order
// they were asked for, on a thread of its own; the caller awaits them.
//
// A write killed half-way leaves its temporary file ("<name>.md.tmp-XXXXXX")
// beside the record. The writer sweeps such files of ours from the records
// folder once they are more than a minute old (a younger one may belong to a
// write still under way in another process): one whose record exists is
// removed; one whose record does not exist may be the only copy of a meeting
// (a kill during its first save) and is given back as "<name> (recovered).md",
// never deleted.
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
    // `sweepFirst`, the file's folder is swept first.
    QCoro::Task<std::optional<QString>> write(QString markdown, QString path, bool sweepFirst = false);
    // Sweeps `folder` on the writer; returns at once.
    void sweep(QString folder);
    // Sweeps `folder` on a thread of the application's pool; returns at once.
    // For the program's start, before any session has a writer.
    static void sweepInBackground(QString folder);

    // The write itself, on the calling thread.
    static std::optional<QString> writeNow(const QString& markdown, const QString& path);
    // Whether `name` is one of our temporary record files: "<name>.md.tmp-" and
    // six letters or digits.
    static bool isTemporaryName(const QString& name);
    struct SweepResult {
        int removed = 0;
        int recovered = 0;
        bool operator==(const SweepResult&) const = default;
    };
    // Sweeps from `folder` our temporary record files (regular files of this
    // user) last changed more than a minute before `now`: removed when their
    // record exists, else renamed to the first free recovered name (see
    // TranscriptNaming::recoveredName) without replacing any file. One that
    // can be neither is left as it is.
    static SweepResult sweepTemporaries(const QString& folder, const QDateTime& now);

private:
    QThreadPool m_pool;
};
