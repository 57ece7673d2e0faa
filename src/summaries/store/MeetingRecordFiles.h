#pragma once
// The meeting-record operations of the summary store, done synchronously on
// the caller's thread: saving a summary sidecar beside its transcript, finding
// it again (by the stored transcript file name, else by the transcript's
// fingerprint), loading it, and renaming or trashing transcript and sidecar
// together with every earlier step undone when a later one fails.
//
// Paths: a transcript's sidecar is <transcript folder>/.vantorel-summaries/
// <recordID>.json. "Standardized" paths are QDir::cleanPath of the absolute
// path. A record id is a lower-case UUID; save() refuses any other and the
// lookups skip sidecars carrying another (the id becomes a file name).
//
// Every failure is thrown as a MeetingRecordError. MeetingSummaryStore runs
// these one at a time on a worker thread of its own.
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/store/MeetingRecordBatchTrashResult.h"
#include "summaries/store/RecordFileSystem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class MeetingRecordFiles {
public:
    // Moves one item to the Trash and returns where it went, or none when that
    // is not known. Throws a MeetingRecordError.
    using TrashItem = std::function<std::optional<QString>(const QString& path)>;

    MeetingRecordFiles(std::shared_ptr<RecordFileSystem> fileSystem, TrashItem trashItem);

    void save(MeetingSummaryDocument document, const QString& transcriptPath);
    // The transcript's document, with "active" and "finalizing" shown as
    // "interrupted"; none without a sidecar.
    std::optional<MeetingSummaryDocument> load(const QString& transcriptPath);
    void renameRecord(const QString& from, const QString& to);
    void trashRecord(const QString& transcriptPath);
    MeetingRecordBatchTrashResult trashRecords(const QStringList& transcriptPaths);

    // The real Trash (platform Trash); throws a MeetingRecordFileError.
    static std::optional<QString> trashTranscript(const QString& path);
    static bool isRecordID(QStringView text);
    static QString standardized(const QString& path);
    static QString sidecarFolder(const QString& transcriptPath);
    static QString sidecarPath(const QString& transcriptPath, const QString& recordID);

    // The fixed undo text of a trash that returned no location.
    static QString unrecoverableTrashText();

private:
    struct Association {
        QString path;
        MeetingSummaryDocument document;
    };

    std::optional<Association> associatedDocument(const QString& transcriptPath);
    QList<Association> allAssociations(const QString& transcriptPath);
    QByteArray encode(const MeetingSummaryDocument& document, const QString& target) const;
    [[noreturn]] void undoRename(std::exception_ptr failure, const QString& source, const QString& destination,
                                 const QString* movedSidecarFrom, const QString* movedSidecarTo);

    std::shared_ptr<RecordFileSystem> m_fs;
    TrashItem m_trashItem;
};
