/*
 * Builds the descriptions of the meeting record errors. A file error fills the Chinese format for
 * its step with the path and the reason through trAny, and keeps the step and the path. Operation
 * errors come from named factories that also keep their parts in fields. The base class keeps the
 * description as a QString and as a std::string copy in m_what.
 */
#include "summaries/store/MeetingRecordError.h"

#include "foundation/L10n.h"
#include "foundation/SystemErrorText.h"

#include <cstring>

namespace {

// Each step has its own format; the empty return is reached only for a value outside the
// enumerators.
QString stepFormat(MeetingRecordFileError::Step step)
{
    using Step = MeetingRecordFileError::Step;
    switch (step) {
    case Step::createFolder:
        return QStringLiteral("无法创建文件夹“%@”：%@");
    case Step::move:
        return QStringLiteral("无法移动“%@”：%@");
    case Step::write:
        return QStringLiteral("无法写入“%@”：%@");
    case Step::read:
        return QStringLiteral("无法读取“%@”：%@");
    case Step::list:
        return QStringLiteral("无法列出“%@”：%@");
    case Step::trash:
        return QStringLiteral("无法移到废纸篓“%@”：%@");
    case Step::recordID:
        return QStringLiteral("记录标识无效：%@");
    }
    return {};
}

} // namespace

// Keeps the description as a QString and, built from it, a std::string copy in m_what.
MeetingRecordError::MeetingRecordError(QString description)
    : m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

MeetingRecordFileError::MeetingRecordFileError(Step step, const QString& path, const QString& reason)
    : MeetingRecordError(trAny(stepFormat(step), {path, reason}))
    , m_step(step)
    , m_path(path)
{
}

// Turns an errno-style code into system message text through SystemErrorText::describe and uses
// that text as the reason.
MeetingRecordFileError MeetingRecordFileError::fromErrno(Step step, const QString& path, int code)
{
    return MeetingRecordFileError(step, path, SystemErrorText::describe(code));
}

MeetingRecordOperationError::MeetingRecordOperationError(Kind kind, QString description)
    : MeetingRecordError(std::move(description))
    , m_kind(kind)
{
}

MeetingRecordOperationError MeetingRecordOperationError::destinationExists(const QString& path)
{
    // Keeps the path in m_path as well as in the formatted description.
    MeetingRecordOperationError error(Kind::destinationExists, trAny(QStringLiteral("“%@”已存在"), {path}));
    error.m_path = path;
    return error;
}

MeetingRecordOperationError MeetingRecordOperationError::rollbackFailed(const QString& operation,
                                                                       const QString& rollback)
{
    // Both texts are joined in the description and also kept separately, in m_operation and
    // m_rollback.
    MeetingRecordOperationError error(Kind::rollbackFailed,
                                      trAny(QStringLiteral("操作失败：%@；撤销也失败：%@"), {operation, rollback}));
    error.m_operation = operation;
    error.m_rollback = rollback;
    return error;
}
