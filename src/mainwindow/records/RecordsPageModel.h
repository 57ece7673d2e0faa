#pragma once
// The records page without its widgets: the records of the records folder,
// each with its transcript text and summary, the search, the selection and
// preview, the summaries that may be re-run, and renaming and trashing
// records together with their summary sidecars. The page wraps it and shows
// what its signals report.
//
// Records are keyed by path. Reloads are coalesced (one running, at most one
// waiting) and only a reload that no rename or trash overtook assigns its
// results. A change of the live summary of a listed record only swaps that
// record's document; nothing is read again. File work runs on worker threads
// and on the page's own summary store. Main thread only.
#include "mainwindow/records/RecordSearch.h"
#include "session/records/TranscriptFile.h"
#include "summaries/store/MeetingSummaryStore.h"

#include "foundation/Generation.h"

#include <QFutureInterface>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class RecordsSessionLink;

// What the model is built from; empty members get the real ones.
struct RecordsPageServices {
    // The summary store's seams (see MeetingSummaryStore).
    std::shared_ptr<RecordFileSystem> fileSystem;
    MeetingSummaryStore::TrashItem trashItem;
    // Lists the records folder; loadTranscripts() of CaptionState::transcriptDir().
    std::function<QList<TranscriptFile>()> listRecords;
    // The UI language whose case rules the search uses; L10n's current one.
    std::function<QString()> uiLanguage;
};

class RecordsPageModel : public QObject {
    Q_OBJECT
public:
    explicit RecordsPageModel(RecordsSessionLink* session, RecordsPageServices services = {},
                              QObject* parent = nullptr);
    ~RecordsPageModel() override;

    // Every record, newest first, as of the last completed reload.
    const QList<TranscriptFile>& files() const { return m_files; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QSet<QString> selection() const { return m_selection; }
    void setSelection(const QSet<QString>& selection);
    std::optional<QString> previewSelection() const { return m_preview; }
    void setPreviewSelection(const std::optional<QString>& path);
    // Transcript texts (at most their first 4 MiB) by record.
    QHash<QString, QString> contents() const;
    // Each record's summary: the live one while the session works on it.
    const QHash<QString, MeetingSummaryDocument>& summaries() const { return m_summaries; }
    const QSet<QString>& retryableSummaryPaths() const { return m_retryable; }
    std::optional<QString> operationError() const { return m_operationError; }
    void clearOperationError();

    // The records matching the query, in the order of files().
    QList<TranscriptFile> shown() const;
    // The selected records in the order of files(), also those the search hides.
    QList<TranscriptFile> selectedFiles() const;
    // The session still writes the transcript, or works on its summary.
    bool isBusy(const QString& path) const;

    // Completes once a reload that began after this call has assigned.
    QCoro::Task<> reload();
    // `typedName` is the rename dialog's text.
    QCoro::Task<> rename(TranscriptFile file, QString typedName);
    QCoro::Task<> deleteRecords(QList<TranscriptFile> files);

    MeetingSummaryStore& store() { return *m_store; }

Q_SIGNALS:
    void filesChanged();
    void queryChanged();
    void selectionChanged();
    void previewSelectionChanged();
    // contents, summaries or the retry set changed.
    void summariesChanged();
    void operationErrorChanged();
    void busyChanged();

private:
    struct Entry {
        QString text;
        RecordSearch::Folded folded; // title and transcript; summary filled per shown document
        std::optional<MeetingSummaryDocument> stored;
    };
    struct Loaded;

    QCoro::Task<> runReloads();
    QCoro::Task<std::optional<Loaded>> gather();
    void assign(Loaded loaded);
    void rebuildSummaries();
    void snapshotChanged();
    void repairSelection();
    void setOperationError(const QString& text);
    void forget(const QStringList& paths);
    void finishWaiters();

    QPointer<RecordsSessionLink> m_session;
    RecordsPageServices m_services;
    std::unique_ptr<MeetingSummaryStore> m_store;
    QThreadPool m_pool;

    QList<TranscriptFile> m_files;
    QString m_query;
    QSet<QString> m_selection;
    std::optional<QString> m_preview;
    QHash<QString, Entry> m_entries;
    QHash<QString, MeetingSummaryDocument> m_summaries;
    QSet<QString> m_retryable;
    std::optional<QString> m_operationError;
    RecordSearch m_search;

    // A rename or trash advances it: a reload that began before is stale.
    Generation m_diskChanges;
    quint64 m_reloadsRequested = 0;
    quint64 m_reloadsDone = 0;
    bool m_reloading = false;
    QList<std::pair<quint64, QFutureInterface<void>>> m_waiters;
    QSet<QString> m_trashing; // paths a trash now under way holds
};
