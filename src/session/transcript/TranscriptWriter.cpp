#include "session/transcript/TranscriptWriter.h"

#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "platform/AtomicFile.h"
#include "session/transcript/TranscriptNaming.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TranscriptWriter::TranscriptWriter()
{
    m_pool.setMaxThreadCount(1);
}

TranscriptWriter::~TranscriptWriter()
{
    m_pool.waitForDone();
}

std::optional<QString> TranscriptWriter::writeNow(const QString& markdown, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return trAny(QStringLiteral("无法创建文件夹 %@"), {folder});
    QString error;
    if (!AtomicFile::writePrivate(path, markdown.toUtf8(), AtomicFile::Existing::Replace, {}, &error))
        return error;
    // The atomic write makes the file private; a record is readable like any document.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return std::nullopt;
}

bool TranscriptWriter::isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.md\\.tmp-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

namespace {

constexpr int maxRecoveredCopies = 1000;

// Gives `from` the name `to` unless a file of that name exists; errno tells
// why not.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: link() refuses an existing name too.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// Gives the temporary file `info`, the only copy of record `recordName`, back
// under a recovered name; the name it took, or none.
std::optional<QString> recoverTemporary(const QFileInfo& info, const QString& recordName)
{
    const QDir folder = info.absoluteDir();
    const QByteArray from = QFile::encodeName(info.absoluteFilePath());
    for (int copy = 1; copy <= maxRecoveredCopies; ++copy) {
        const QString target = folder.filePath(TranscriptNaming::recoveredName(recordName, copy));
        if (renameWithoutReplacing(from, QFile::encodeName(target))) {
            // The temporary file is private; a record is readable like any document.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            return target;
        }
        if (errno != EEXIST)
            break;
    }
    qWarning("transcript: cannot recover %s: %s", qPrintable(info.absoluteFilePath()), std::strerror(errno));
    return std::nullopt;
}

} // namespace

TranscriptWriter::SweepResult TranscriptWriter::sweepTemporaries(const QString& folder, const QDateTime& now)
{
    SweepResult result;
    QDirIterator it(folder, {QStringLiteral("*.md.tmp-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!isTemporaryName(info.fileName()) || info.ownerId() != ::getuid())
            continue;
        if (info.lastModified().msecsTo(now) <= staleTemporaryMs)
            continue;
        const QString recordName = info.fileName().chopped(AtomicFile::temporarySuffixBytes);
        const QFileInfo record(info.absoluteDir().filePath(recordName));
        if (record.exists() || record.isSymLink()) {
            if (QFile::remove(info.filePath()))
                ++result.removed;
        } else if (const std::optional<QString> recovered = recoverTemporary(info, recordName)) {
            qWarning("transcript: an interrupted save left the only copy of %s; kept as %s", qPrintable(recordName),
                     qPrintable(*recovered));
            ++result.recovered;
        }
    }
    return result;
}

QCoro::Task<std::optional<QString>> TranscriptWriter::write(QString markdown, QString path, bool sweepFirst)
{
    auto job = [markdown = std::move(markdown), path = std::move(path), sweepFirst] {
        if (sweepFirst)
            sweepTemporaries(QFileInfo(path).absolutePath(), QDateTime::currentDateTimeUtc());
        return writeNow(markdown, path);
    };
    co_return co_await runOnWorker(std::move(job), &m_pool);
}

void TranscriptWriter::sweep(QString folder)
{
    m_pool.start([folder = std::move(folder)] { sweepTemporaries(folder, QDateTime::currentDateTimeUtc()); });
}

void TranscriptWriter::sweepInBackground(QString folder)
{
    QThreadPool::globalInstance()->start(
        [folder = std::move(folder)] { sweepTemporaries(folder, QDateTime::currentDateTimeUtc()); });
}
