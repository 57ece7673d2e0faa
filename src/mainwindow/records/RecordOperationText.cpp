/*
 * Builds the messages shown for failed record operations through trAny, naming files by their last
 * path component.
 */
#include "mainwindow/records/RecordOperationText.h"

#include "foundation/L10n.h"

#include <QFileInfo>

namespace RecordOperationText {

namespace {
// Keeps only each path's file name, extension included, one per line.
QString names(const QStringList& paths)
{
    QStringList list;
    for (const QString& path : paths)
        list.append(QFileInfo(path).fileName());
    return list.join(QLatin1Char('\n'));
}
} // namespace

QString busy()
{
    return trAny(QStringLiteral("这条记录正在使用中，稍后再试。"));
}

QString describe(const MeetingRecordOperationError& error)
{
    switch (error.kind()) {
    case MeetingRecordOperationError::Kind::destinationExists:
        return trAny(QStringLiteral("已有同名记录：%@"), {QFileInfo(error.path()).fileName()});
    case MeetingRecordOperationError::Kind::rollbackFailed:
        return trAny(QStringLiteral("操作失败：%@；恢复也失败：%@"), {error.operation(), error.rollback()});
    }
    // Any kind the switch does not return for falls back to the error's own description.
    return error.description();
}

QString trashOutcome(const QStringList& notTrashed, const QStringList& withoutSidecar, const QStringList& busyPaths)
{
    QStringList parts;
    if (!notTrashed.isEmpty())
        parts.append(trAny(QStringLiteral("以下记录无法删除：\n%@"), {names(notTrashed)}));
    if (!withoutSidecar.isEmpty())
        parts.append(trAny(QStringLiteral("已移到回收站，但总结文件没能一起移动：%@"), {names(withoutSidecar)}));
    if (!busyPaths.isEmpty())
        parts.append(busy() + QLatin1Char('\n') + names(busyPaths));
    // Sections are separated by a blank line; when all three lists are empty, parts is empty and
    // the result is an empty string.
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace RecordOperationText
