/*
 * Wraps each MeetingRecordFiles call in a job for the store's own pool and awaits it. Each job
 * captures copies of its arguments and a shared pointer to the record files, so it does not depend
 * on the caller's values after the call.
 */
#include "summaries/store/MeetingSummaryStore.h"

#include "foundation/WorkerJob.h"
#include "summaries/store/MeetingRecordError.h"

#include <QCryptographicHash>
#include <QFile>

MeetingSummaryStore::MeetingSummaryStore(std::shared_ptr<RecordFileSystem> fileSystem, TrashItem trashItem)
    : m_files(std::make_shared<MeetingRecordFiles>(std::move(fileSystem), std::move(trashItem)))
{
    // One thread makes the pool a queue: jobs of this store never overlap, so its file operations
    // cannot race each other.
    m_pool.setMaxThreadCount(1);
}

MeetingSummaryStore::~MeetingSummaryStore()
{
    // Blocks until every queued job has run, so no job outlives the store's pool.
    m_pool.waitForDone();
}

QCoro::Task<> MeetingSummaryStore::save(MeetingSummaryDocument document, QString transcriptPath)
{
    auto job = [files = m_files, document = std::move(document), transcriptPath] {
        files->save(document, transcriptPath);
    };
    co_await runOnWorker(std::move(job), &m_pool);
}

QCoro::Task<std::optional<MeetingSummaryDocument>> MeetingSummaryStore::load(QString transcriptPath)
{
    auto job = [files = m_files, transcriptPath] { return files->load(transcriptPath); };
    co_return co_await runOnWorker(std::move(job), &m_pool);
}

QCoro::Task<> MeetingSummaryStore::renameRecord(QString from, QString to)
{
    auto job = [files = m_files, from, to] { files->renameRecord(from, to); };
    co_await runOnWorker(std::move(job), &m_pool);
}

QCoro::Task<> MeetingSummaryStore::trashRecord(QString transcriptPath)
{
    auto job = [files = m_files, transcriptPath] { files->trashRecord(transcriptPath); };
    co_await runOnWorker(std::move(job), &m_pool);
}

QCoro::Task<MeetingRecordBatchTrashResult> MeetingSummaryStore::trashRecords(QStringList transcriptPaths)
{
    auto job = [files = m_files, transcriptPaths] { return files->trashRecords(transcriptPaths); };
    co_return co_await runOnWorker(std::move(job), &m_pool);
}

// Reads until an empty chunk and checks the error after each read, so a failure mid-file throws
// instead of hashing only a prefix. An empty file gives the digest of no data.
QString MeetingSummaryStore::sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MeetingRecordFileError(MeetingRecordFileError::Step::read, path, file.errorString());
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (file.error() != QFileDevice::NoError)
            throw MeetingRecordFileError(MeetingRecordFileError::Step::read, path, file.errorString());
        if (chunk.isEmpty())
            break;
        digest.addData(chunk);
    }
    return QString::fromLatin1(digest.result().toHex());
}
