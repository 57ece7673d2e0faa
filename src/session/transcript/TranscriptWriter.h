#pragma once
// Puts transcript text on disk: creates the file's folder (with its parents)
// and replaces the file atomically with the UTF-8 text, so a reader never
// sees half a file. Transcripts are the user's documents: mode 0644.
//
// One serial worker for the process, shared by every writer: writes and
// sweeps run one at a time, in the order they were asked for, on a thread of
// their own; the caller awaits a write.
//
// A write killed half-way leaves its temporary file ("<record name>.tmp-XXXXXX")
// beside the record. While a write is under way its writer holds a lock on
// that file (see AtomicFile), so a file that can be locked is a dead write's,
// however young. The sweep takes such files of ours from the records folder:
// an empty one (killed before its first byte) is removed, as is one whose
// record exists; any other may be the only copy of a meeting (a kill during
// its first save) and is given back as "<name> (recovered).md", never deleted.
// Only our own kind of file is touched: a record's name with our temporary
// suffix, a regular file of this user with no other link to it (a hard link
// to a file elsewhere is someone else's).
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class TranscriptWriter {
public:
    TranscriptWriter();
    ~TranscriptWriter();
    TranscriptWriter(const TranscriptWriter&) = delete;
    TranscriptWriter& operator=(const TranscriptWriter&) = delete;

    // None on success, else what failed and why (already translated). With
    // `sweepFirst`, the file's folder is swept first.
    QCoro::Task<std::optional<QString>> write(QString markdown, QString path, bool sweepFirst = false);
    // Sweeps `folder` on the writers' thread; returns at once. For the
    // program's start, before any session has a writer.
    static void sweepInBackground(QString folder);

    // The write itself, on the calling thread.
    static std::optional<QString> writeNow(const QString& markdown, const QString& path);
    // Whether `name` is the temporary file of one of our record writes: a
    // record's name (TranscriptNaming::isRecordName) with ".tmp-" and six
    // letters or digits.
    static bool isTemporaryName(const QString& name);
    struct SweepResult {
        int removed = 0;
        int recovered = 0;
        bool operator==(const SweepResult&) const = default;
    };
    // Sweeps from `folder` the temporary files of our dead writes: removed
    // when empty or when their record exists, else renamed to the first free
    // recovered name (see TranscriptNaming::recoveredName, within the
    // folder's name limit) without replacing any file, and made readable like
    // any record. One that can be neither is left as it is. `beforeLock`,
    // when given, runs with the name of each file of ours between its opening
    // and its lock (for tests of what a writer in another process may do in
    // that moment).
    static SweepResult sweepTemporaries(const QString& folder,
                                        const std::function<void(const QString& name)>& beforeLock = {});

private:
    // The serial worker.
    static QThreadPool& pool();
};
