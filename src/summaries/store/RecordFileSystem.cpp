/*
 * Default steps, each turning a platform result code or flag into a thrown MeetingRecordError.
 */
#include "summaries/store/RecordFileSystem.h"

#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/MeetingSummaryStore.h"

#include <cerrno>

void RecordFileSystem::makeFolder(const QString& path)
{
    if (const int code = FileMove::makeFolders(path); code != 0)
        throw MeetingRecordFileError::fromErrno(MeetingRecordFileError::Step::createFolder, path, code);
}

void RecordFileSystem::move(const QString& from, const QString& to)
{
    const int code = FileMove::moveNoReplace(from, to);
    // EEXIST is reported as destinationExists with the destination path; any other non-zero code
    // is a move error that names the source.
    if (code == EEXIST)
        throw MeetingRecordOperationError::destinationExists(to);
    if (code != 0)
        throw MeetingRecordFileError::fromErrno(MeetingRecordFileError::Step::move, from, code);
}

void RecordFileSystem::write(const QString& path, const QByteArray& data)
{
    QString error;
    // Existing::Replace lets a save overwrite the earlier sidecar of the same record.
    if (!AtomicFile::write(path, data, AtomicFile::privateMode, AtomicFile::Existing::Replace, {}, &error))
        throw MeetingRecordFileError(MeetingRecordFileError::Step::write, path, error);
}

QString RecordFileSystem::fingerprint(const QString& path)
{
    return MeetingSummaryStore::sha256(path);
}
