#include "session/transcript/TranscriptWriter.h"

#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QCoro::Task<std::optional<QString>> TranscriptWriter::write(QString markdown, QString path)
{
    auto job = [markdown = std::move(markdown), path = std::move(path)] { return writeNow(markdown, path); };
    co_return co_await runOnWorker(std::move(job), &m_pool);
}
