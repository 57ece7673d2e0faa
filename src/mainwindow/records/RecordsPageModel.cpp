/*
 * Holds the state behind the records page, covering the listed transcript files, each record's
 * text, folded search text and stored summary, the query, the selection and the preview. A reload
 * lists the folder on a worker, then goes through the files one after another, reading and folding
 * each on a worker and loading its summary through the page's own store. It then assigns
 * everything at once and repairs the selection. Rename and trash advance a generation counter, so
 * a reload gathered across either one is thrown away and run again. Waiters on reload() are
 * numbered so that one pass can finish several of them.
 */
#include "mainwindow/records/RecordsPageModel.h"

#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "mainwindow/records/RecordNameRule.h"
#include "mainwindow/records/RecordOperationText.h"
#include "mainwindow/records/RecordRetryRule.h"
#include "mainwindow/records/RecordTranscriptText.h"
#include "mainwindow/records/RecordsSessionLink.h"
#include "session/CaptionState.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/MeetingRecordFiles.h"

#include <QFileInfo>
#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

// One reload's complete result. It is built off the members, so a discarded pass leaves the shown
// state untouched.
struct RecordsPageModel::Loaded {
    QList<TranscriptFile> files;
    QHash<QString, Entry> entries;
};

namespace {

// Uses lstat, which does not follow links, so a symlink counts as present even when its target is
// gone.
bool pathExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

RecordsPageModel::RecordsPageModel(RecordsSessionLink* session, RecordsPageServices services, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_services(std::move(services))
    , m_store(std::make_unique<MeetingSummaryStore>(m_services.fileSystem, m_services.trashItem))
{
    // Empty services get the real folder listing and the current UI language. The language is read
    // once here, so the search keeps these case rules for the model's lifetime.
    if (!m_services.listRecords)
        m_services.listRecords = [] { return loadTranscripts(CaptionState::transcriptDir()); };
    if (!m_services.uiLanguage)
        m_services.uiLanguage = [] { return L10n::currentUiLanguage(); };
    m_search = RecordSearch(m_services.uiLanguage());
    // Two worker threads handle listing, transcript reading and existence checks; they are waited
    // for in the destructor.
    m_pool.setMaxThreadCount(2);
    if (session) {
        connect(session, &RecordsSessionLink::summarySnapshotChanged, this, &RecordsPageModel::snapshotChanged);
        // A summary written to disk may change any record's stored document, so the whole folder
        // is gathered again.
        connect(session, &RecordsSessionLink::summaryDiskRevisionChanged, this, [this] { reload(); });
        connect(session, &RecordsSessionLink::busyChanged, this, &RecordsPageModel::busyChanged);
    }
}

RecordsPageModel::~RecordsPageModel()
{
    // Finishes every pending reload() future before the model goes, so no caller stays suspended
    // on a future that would never complete.
    finishWaiters();
    m_pool.waitForDone();
}

void RecordsPageModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void RecordsPageModel::setSelection(const QSet<QString>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void RecordsPageModel::setPreviewSelection(const std::optional<QString>& path)
{
    if (path == m_preview)
        return;
    m_preview = path;
    Q_EMIT previewSelectionChanged();
}

QHash<QString, QString> RecordsPageModel::contents() const
{
    QHash<QString, QString> texts;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        texts.insert(it.key(), it->text);
    return texts;
}

void RecordsPageModel::clearOperationError()
{
    if (!m_operationError)
        return;
    m_operationError.reset();
    Q_EMIT operationErrorChanged();
}

void RecordsPageModel::setOperationError(const QString& text)
{
    m_operationError = text;
    Q_EMIT operationErrorChanged();
}

// A record without a gathered entry never matches a non-empty query. An empty query, including one
// of white space only, returns every file.
QList<TranscriptFile> RecordsPageModel::shown() const
{
    const QString query = m_search.prepareQuery(m_query);
    if (query.isEmpty())
        return m_files;
    QList<TranscriptFile> result;
    for (const TranscriptFile& file : m_files) {
        const auto entry = m_entries.constFind(file.path);
        if (entry != m_entries.cend() && RecordSearch::matches(entry->folded, query))
            result.append(file);
    }
    return result;
}

QList<TranscriptFile> RecordsPageModel::selectedFiles() const
{
    QList<TranscriptFile> result;
    for (const TranscriptFile& file : m_files) {
        if (m_selection.contains(file.path))
            result.append(file);
    }
    return result;
}

// The writing transcript is compared by standardized path. Summaries and entries are looked up
// under both the given and the standardized path, because either key may be the one the listing
// used.
bool RecordsPageModel::isBusy(const QString& path) const
{
    if (!m_session)
        return false;
    const QString writing = m_session->writingTranscriptPath();
    const QString standardized = MeetingRecordFiles::standardized(path);
    if (!writing.isEmpty() && MeetingRecordFiles::standardized(writing) == standardized)
        return true;
    const QSet<QString> busy = m_session->busyRecordIDs();
    if (busy.isEmpty())
        return false;
    for (const QString& key : {path, standardized}) {
        if (const auto shown = m_summaries.constFind(key); shown != m_summaries.cend() && busy.contains(shown->recordID))
            return true;
        if (const auto entry = m_entries.constFind(key); entry != m_entries.cend() && entry->stored
            && busy.contains(entry->stored->recordID))
            return true;
    }
    return false;
}

// --- reload ---

QCoro::Task<> RecordsPageModel::reload()
{
    // Each call takes the next number. Its waiter finishes once a pass whose target is at least
    // that number has assigned.
    const quint64 wanted = ++m_reloadsRequested;
    QFutureInterface<void> done;
    done.reportStarted();
    m_waiters.append({wanted, done});
    // Only one runReloads loop runs at a time. Later calls just raise m_reloadsRequested, and the
    // running loop picks that up.
    if (!m_reloading) {
        m_reloading = true;
        runReloads(); // started, not awaited
    }
    co_await done.future();
}

void RecordsPageModel::finishWaiters()
{
    for (auto& waiter : m_waiters)
        waiter.second.reportFinished();
    m_waiters.clear();
}

QCoro::Task<> RecordsPageModel::runReloads()
{
    QPointer<RecordsPageModel> self(this);
    // Example: request 1 starts a pass with target 1, and requests 2 and 3 arrive while it
    // gathers. That pass assigns and finishes waiter 1, then a single second pass with target 3
    // finishes waiters 2 and 3.
    while (m_reloadsDone < m_reloadsRequested) {
        const quint64 target = m_reloadsRequested;
        // The ticket is taken before gathering. If a rename or trash advances m_diskChanges in the
        // meantime, the pass is not assigned and m_reloadsDone stays, so the loop runs again.
        const Generation::Ticket ticket = m_diskChanges.ticket();
        std::optional<Loaded> loaded = co_await gather();
        if (!self)
            co_return;
        if (!loaded || !ticket.isCurrent())
            continue; // a rename or trash ran meanwhile: list again
        assign(std::move(*loaded));
        m_reloadsDone = target;
        for (qsizetype i = 0; i < m_waiters.size();) {
            if (m_waiters[i].first <= target) {
                m_waiters[i].second.reportFinished();
                m_waiters.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    m_reloading = false;
}

// Copies the listing function and the search into the worker jobs so that the jobs never touch the
// model. After every await it checks that the model still exists, and returns nullopt if it has
// gone.
QCoro::Task<std::optional<RecordsPageModel::Loaded>> RecordsPageModel::gather()
{
    QPointer<RecordsPageModel> self(this);
    auto list = m_services.listRecords;
    auto listJob = [list] { return list(); };
    Loaded loaded;
    loaded.files = co_await runOnWorker(std::move(listJob), &m_pool);
    if (!self)
        co_return std::nullopt;
    const RecordSearch search = m_search;
    for (const TranscriptFile& file : std::as_const(loaded.files)) {
        auto readJob = [search, file] {
            Entry entry;
            entry.text = RecordTranscriptText::read(file.path);
            entry.folded = search.foldTitleAndTranscript(file.title(), entry.text);
            return entry;
        };
        Entry entry = co_await runOnWorker(std::move(readJob), &m_pool);
        if (!self)
            co_return std::nullopt;
        // The summary is loaded on the calling thread through m_store. Any exception leaves the
        // record without a stored summary, so it is neither shown nor retryable.
        try {
            entry.stored = co_await m_store->load(file.path);
        } catch (const std::exception&) {
            entry.stored.reset(); // no summary, not retryable
        }
        if (!self)
            co_return std::nullopt;
        loaded.entries.insert(file.path, std::move(entry));
    }
    co_return loaded;
}

// Summaries are rebuilt before any signal, so handlers of filesChanged already see matching
// summaries. The selection is repaired last, against the new file list.
void RecordsPageModel::assign(Loaded loaded)
{
    m_files = std::move(loaded.files);
    m_entries = std::move(loaded.entries);
    rebuildSummaries();
    Q_EMIT filesChanged();
    Q_EMIT summariesChanged();
    repairSelection();
}

// Clears every record's folded summary first, so a record whose summary is gone stops matching the
// old summary text. The document shown and its retry state both come from the current session
// snapshot.
void RecordsPageModel::rebuildSummaries()
{
    const auto snapshot = m_session ? m_session->summarySnapshot() : std::nullopt;
    m_summaries.clear();
    m_retryable.clear();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        it->folded.summary.clear();
        if (!it->stored)
            continue;
        const MeetingSummaryDocument& shown = RecordRetryRule::shown(*it->stored, snapshot);
        m_summaries.insert(it.key(), shown);
        it->folded.summary = m_search.foldSummary(shown);
        if (RecordRetryRule::retryable(*it->stored, snapshot))
            m_retryable.insert(it.key());
    }
}

// A snapshot without a document, or one for a record already listed, only rebuilds summaries from
// the entries in memory. A snapshot for an unknown record id starts a reload so that record gets
// listed.
void RecordsPageModel::snapshotChanged()
{
    Q_EMIT busyChanged();
    const auto snapshot = m_session ? m_session->summarySnapshot() : std::nullopt;
    if (!snapshot || !snapshot->document) {
        rebuildSummaries();
        Q_EMIT summariesChanged();
        return;
    }
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.stored && entry.stored->recordID == snapshot->document->recordID) {
            rebuildSummaries();
            Q_EMIT summariesChanged();
            return;
        }
    }
    reload(); // a record not listed yet
}

// Drops selected paths that are no longer listed. The preview stays if its path is still listed,
// otherwise it moves to the first selected file in list order. With nothing selected, the first
// record matching the query is selected and previewed. Example: selection {b} with b gone becomes
// empty, so the first shown record is chosen.
void RecordsPageModel::repairSelection()
{
    QSet<QString> listed;
    for (const TranscriptFile& file : std::as_const(m_files))
        listed.insert(file.path);
    setSelection(m_selection & listed);
    if (m_preview && listed.contains(*m_preview))
        return;
    std::optional<QString> preview;
    for (const TranscriptFile& file : std::as_const(m_files)) {
        if (m_selection.contains(file.path)) {
            preview = file.path;
            break;
        }
    }
    setPreviewSelection(preview);
    if (m_selection.isEmpty()) {
        const QList<TranscriptFile> matching = shown();
        if (!matching.isEmpty()) {
            setPreviewSelection(matching.first().path);
            setSelection({matching.first().path});
        }
    }
}

// --- rename and trash ---

QCoro::Task<> RecordsPageModel::rename(TranscriptFile file, QString typedName)
{
    // With no destination from RecordNameRule nothing happens, not even an error.
    const std::optional<QString> destination = RecordNameRule::destination(file, typedName);
    if (!destination)
        co_return;
    if (isBusy(file.path)) {
        setOperationError(RecordOperationText::busy());
        co_return;
    }
    QPointer<RecordsPageModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_store->renameRecord(file.path, *destination);
    } catch (const MeetingRecordOperationError& error) {
        failure = RecordOperationText::describe(error);
    } catch (const MeetingRecordError& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (!self)
        co_return;
    // Advanced on failure too, so a reload gathered before or during the attempt is discarded and
    // the folder is listed fresh.
    m_diskChanges.advance();
    if (failure) {
        setOperationError(*failure);
        co_await reload();
        co_return;
    }
    co_await reload();
    if (!self)
        co_return;
    // Selected only after the reload has assigned; otherwise repairSelection during that reload
    // would clear a path not yet listed.
    setPreviewSelection(*destination);
    setSelection({*destination});
}

QCoro::Task<> RecordsPageModel::deleteRecords(QList<TranscriptFile> files)
{
    QPointer<RecordsPageModel> self(this);
    QStringList requested;
    QStringList busy;
    for (const TranscriptFile& file : std::as_const(files)) {
        // Busy records are set apart before anything is trashed; they go into the outcome message
        // and are never passed to the store.
        if (requested.contains(file.path) || busy.contains(file.path) || m_trashing.contains(file.path))
            continue; // already asked for, or a trash under way holds it
        (isBusy(file.path) ? busy : requested).append(file.path);
    }
    // Held from here on, so that a second confirmation of the same records
    // does nothing instead of failing on files that are already gone.
    for (const QString& path : std::as_const(requested))
        m_trashing.insert(path);
    // Requested paths already missing from disk are left out of the store call; the closing reload
    // drops them from the list.
    auto existingJob = [requested] {
        QStringList existing;
        for (const QString& path : requested) {
            if (pathExists(path))
                existing.append(path);
        }
        return existing;
    };
    const QStringList paths = co_await runOnWorker(std::move(existingJob), &m_pool);
    if (!self)
        co_return;

    const MeetingRecordBatchTrashResult result = co_await m_store->trashRecords(paths);
    QStringList failedPaths;
    for (const MeetingRecordBatchTrashFailure& failure : result.failures)
        failedPaths.append(failure.path);
    // A failure whose transcript is gone went to the Trash without its sidecar.
    auto goneJob = [failedPaths] {
        QStringList gone;
        for (const QString& path : failedPaths) {
            if (!pathExists(path))
                gone.append(path);
        }
        return gone;
    };
    const QStringList gone = co_await runOnWorker(std::move(goneJob), &m_pool);
    if (!self)
        co_return;
    // Released only after the store and the existence check are done, so a second confirmation
    // during the whole operation skips these paths.
    for (const QString& path : std::as_const(requested))
        m_trashing.remove(path);
    m_diskChanges.advance();

    QStringList left;
    for (const QString& path : std::as_const(failedPaths)) {
        if (!gone.contains(path))
            left.append(path);
    }
    // Trashed and vanished records leave the model at once, before the reload finishes, so the
    // list does not show them in the meantime.
    forget(result.trashedPaths + gone);
    const QString message = RecordOperationText::trashOutcome(left, gone, busy);
    if (!message.isEmpty())
        setOperationError(message);
    co_await reload();
}

// Removes records from every cache and from the selection and preview. filesChanged is emitted
// only when a listed file was actually removed, while summariesChanged is emitted every time.
void RecordsPageModel::forget(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    bool filesChangedNow = false;
    for (const QString& path : paths) {
        m_entries.remove(path);
        m_summaries.remove(path);
        m_retryable.remove(path);
        if (m_preview == path)
            setPreviewSelection(std::nullopt);
        if (m_selection.contains(path)) {
            QSet<QString> selection = m_selection;
            selection.remove(path);
            setSelection(selection);
        }
        filesChangedNow |= m_files.removeAll(TranscriptFile(path, {})) > 0;
    }
    if (filesChangedNow)
        Q_EMIT filesChanged();
    Q_EMIT summariesChanged();
}
