#pragma once
// The file-system steps of the summary store that change something or are
// costly, in one place, so that a test can make the n-th of them fail. The
// defaults are the real operations; each throws a MeetingRecordError.
//
// Called on the store's worker thread, one call at a time.
#include <QByteArray>
#include <QString>

class RecordFileSystem {
public:
    virtual ~RecordFileSystem() = default;

    // Creates the folder and any missing parents; an existing folder is fine.
    virtual void makeFolder(const QString& path);
    // Moves a file to a new path. Never replaces: a file that exists at `to`
    // (even one that appeared a moment ago) gives destinationExists.
    virtual void move(const QString& from, const QString& to);
    // Replaces the file's content in one step (temporary file, flush, rename;
    // mode 0600). On failure the old content is whole and no temporary file
    // is left behind.
    virtual void write(const QString& path, const QByteArray& data);
    // The file's SHA-256 (MeetingSummaryStore::sha256).
    virtual QString fingerprint(const QString& path);
};
