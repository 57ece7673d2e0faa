#pragma once
// Why an operation on a meeting record (transcript plus summary sidecar)
// failed. Every error of the summary store is a MeetingRecordError; its
// description() is the text a caller shows.
//
// - MeetingRecordFileError: one file-system step failed (create a folder,
//   move, write, read, list, trash, or a refused record id), with the step,
//   the path and the system's reason.
// - MeetingRecordOperationError: a rename would land on an existing file
//   (destinationExists, with that path), or an operation failed and undoing
//   its earlier steps failed too (rollbackFailed, with both descriptions).
#include <QString>

#include <exception>
#include <string>

class MeetingRecordError : public std::exception {
public:
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    explicit MeetingRecordError(QString description);

private:
    QString m_description;
    std::string m_what;
};

class MeetingRecordFileError : public MeetingRecordError {
public:
    enum class Step { createFolder, move, write, read, list, trash, recordID };

    // `reason` is the system's text ("No such file or directory").
    MeetingRecordFileError(Step step, const QString& path, const QString& reason = {});
    static MeetingRecordFileError fromErrno(Step step, const QString& path, int code);

    Step step() const { return m_step; }
    QString path() const { return m_path; }

private:
    Step m_step;
    QString m_path;
};

class MeetingRecordOperationError : public MeetingRecordError {
public:
    enum class Kind { destinationExists, rollbackFailed };

    static MeetingRecordOperationError destinationExists(const QString& path);
    static MeetingRecordOperationError rollbackFailed(const QString& operation, const QString& rollback);

    Kind kind() const { return m_kind; }
    // destinationExists: the path that is taken.
    QString path() const { return m_path; }
    // rollbackFailed: the first failure's description, and the failed undo's.
    QString operation() const { return m_operation; }
    QString rollback() const { return m_rollback; }

private:
    MeetingRecordOperationError(Kind kind, QString description);

    Kind m_kind;
    QString m_path;
    QString m_operation;
    QString m_rollback;
};
