#include "session/transcript/TranscriptWriter.h"

#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

int TranscriptWriter::removeStaleTemporaries(const QString& folder, const QDateTime& now)
{
    int removed = 0;
    QDirIterator it(folder, {QStringLiteral("*.md.tmp-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!isTemporaryName(info.fileName()) || info.ownerId() != ::getuid())
            continue;
        if (info.lastModified().msecsTo(now) <= staleTemporaryMs)
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

QCoro::Task<std::optional<QString>> TranscriptWriter::write(QString markdown, QString path, bool sweepFirst)
{
    auto job = [markdown = std::move(markdown), path = std::move(path), sweepFirst] {
        if (sweepFirst)
            removeStaleTemporaries(QFileInfo(path).absolutePath(), QDateTime::currentDateTimeUtc());
        return writeNow(markdown, path);
    };
    co_return co_await runOnWorker(std::move(job), &m_pool);
}

void TranscriptWriter::sweep(QString folder)
{
    m_pool.start([folder = std::move(folder)] {
        removeStaleTemporaries(folder, QDateTime::currentDateTimeUtc());
    });
}
