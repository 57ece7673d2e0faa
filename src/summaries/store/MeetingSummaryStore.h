#pragma once
// Keeps one summary document per meeting record in a JSON sidecar beside the
// record's Markdown transcript, and moves, renames and trashes transcript and
// sidecar together (MeetingRecordFiles holds the rules).
//
// Each instance is a serialised worker: its operations run one at a time, in
// call order, on a one-thread pool of its own, never on the caller's thread;
// the caller awaits them (QCoro). Two instances (the session's and the records
// page's) do not coordinate; the atomic replacement of whole files keeps
// either side from reading a half-written sidecar.
//
// Failures are thrown as MeetingRecordError at the co_await.
#include "summaries/store/MeetingRecordBatchTrashResult.h"
#include "summaries/store/MeetingRecordFiles.h"
#include "summaries/store/MeetingSummaryPersisting.h"

#include <QThreadPool>

#include <memory>
#include <optional>

class MeetingSummaryStore final : public MeetingSummaryPersisting {
public:
    using TrashItem = MeetingRecordFiles::TrashItem;

    // The real file system and Trash, unless a test hands in others.
    explicit MeetingSummaryStore(std::shared_ptr<RecordFileSystem> fileSystem = nullptr, TrashItem trashItem = {});
    ~MeetingSummaryStore() override;

    QCoro::Task<> save(MeetingSummaryDocument document, QString transcriptPath) override;
    QCoro::Task<std::optional<MeetingSummaryDocument>> load(QString transcriptPath);
    QCoro::Task<> renameRecord(QString from, QString to);
    QCoro::Task<> trashRecord(QString transcriptPath);
    QCoro::Task<MeetingRecordBatchTrashResult> trashRecords(QStringList transcriptPaths);

    // The file's SHA-256 as 64 lower-case hex digits, read in 64 KiB chunks.
    // Any thread; throws MeetingRecordFileError.
    static QString sha256(const QString& path);

private:
    std::shared_ptr<MeetingRecordFiles> m_files;
    QThreadPool m_pool;
};
