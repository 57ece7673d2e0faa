/*
 * Decides when a session's transcript is written and where it goes. scheduleTranscriptSave,
 * saveNow and saveTranscript all lead to save(). save() asks skipReason whether to write, holds
 * periodic saves back behind the 10 s gate, fixes the file path through ensureTranscriptPath,
 * renders the markdown and hands the write to m_writer. Only a failed final save falls through to
 * writeElsewhere. The optional members each record the session generation a fact was last true
 * for, and every coroutine keeps a weak_ptr to m_alive so that after each co_await it touches no
 * member of a destroyed saver.
 */
#include "session/transcript/TranscriptSaver.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "platform/FileNameLimit.h"
#include "session/CaptionState.h"
#include "session/MeetingContextTerms.h"
#include "session/preferences/TranscriptFolder.h"
#include "session/transcript/TranscriptMarkdown.h"
#include "session/transcript/TranscriptNaming.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>

// The name limit comes from FileNameLimit::of until setNameLimit replaces it.
TranscriptSaver::TranscriptSaver(CaptionState& state)
    : m_state(state)
    , m_nameLimit(FileNameLimit::of)
{
}

// Pending coroutines hold only weak_ptr copies of m_alive and test expiry after each co_await
// before using members.
TranscriptSaver::~TranscriptSaver()
{
    *m_alive = false;
}

bool TranscriptSaver::hasLetterOrDigit(const QString& text)
{
    // toUcs4 makes a letter written as a surrogate pair count as one code point, which
    // QChar::isLetterOrNumber can then classify.
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetterOrNumber(c))
            return true;
    return false;
}

namespace {
// The spoken chunks among `chunks`, counted up to `enough`.
int spokenChunks(const QList<CaptionChunk>& chunks, int enough)
{
    // The count stops at `enough`: for chunks "…", a marker, "hi", "2", "ok" and more, the loop
    // stops at "ok" with 3, because "…" has no letter or digit and the marker is skipped.
    int spoken = 0;
    for (const CaptionChunk& chunk : chunks)
        if (!chunk.isMarker && TranscriptSaver::hasLetterOrDigit(chunk.en) && ++spoken >= enough)
            break;
    return spoken;
}
} // namespace

bool TranscriptSaver::worthSaving(const QList<CaptionChunk>& chunks, const QDateTime& startedAt, const QDateTime& now)
{
    // Both halves must hold: three spoken chunks at 29 s is not worth saving, and neither are two
    // chunks at 5 minutes.
    return spokenChunks(chunks, minimumSpokenChunks) >= minimumSpokenChunks
        && startedAt.msecsTo(now) >= minimumSessionMs;
}

QString TranscriptSaver::ensureTranscriptPath(const QList<CaptionChunk>& chunks, const QDateTime& startedAt,
                                              const std::optional<MeetingContext>& meeting)
{
    // Once set, the path stands for the whole session, even if the meeting title or locale changes
    // later.
    if (!m_state.transcriptPath().isEmpty())
        return m_state.transcriptPath();
    const QStringList locales = m_state.meetingLanguageTimeline().localeIDs;
    // Falls back to the current locale when the meeting has no language timeline.
    const QString language = TranscriptNaming::languagePart(locales.isEmpty() ? m_state.localeID() : locales.first());
    const QString target = TranscriptNaming::targetCode(m_state.targetLang());
    QString title = meeting ? MeetingContextTerms::recordTitle(meeting->title, titleCharacters) : QString();
    // A meeting title that cleans to nothing also falls back to the start of the first spoken
    // chunk.
    if (title.isEmpty())
        title = TranscriptNaming::fallbackTitle(chunks);
    const QDir folder(TranscriptFolder::path(m_state.settings()));
    // `taken` checks the folder on disk, so an existing name moves on to " (2)", " (3)", and the
    // name is cut to this folder's own limit.
    const QString name = TranscriptNaming::firstFreeName(
        TranscriptNaming::fileStamp(startedAt), language, target, title,
        [&folder](const QString& candidate) { return QFileInfo::exists(folder.filePath(candidate)); },
        m_nameLimit(folder.path()));
    // Stored in the state so every later save of the session writes the same file.
    m_state.setTranscriptPath(folder.filePath(name));
    return m_state.transcriptPath();
}

void TranscriptSaver::setNameLimit(std::function<qsizetype(const QString& folder)> limit)
{
    m_nameLimit = std::move(limit);
}

void TranscriptSaver::scheduleTranscriptSave()
{
    // Every step before the write runs now; the write's end is not awaited
    // (the task finishes by itself).
    const quint64 generation = m_state.runtime().sessionGen.current();
    auto running = runPeriodicSave(saveTranscript(false, m_state.chunks(), generation,
                                                  m_state.meetingLanguageTimeline().localeIDs,
                                                  m_state.meetingSessionContext().selected),
                                   generation);
    (void)running;
}

CaptionBanner TranscriptSaver::folderBanner(const QString& folder, const QString& error)
{
    return CaptionBanner{L10n::tr(QStringLiteral("会议记录无法保存到 %@（%@）。字幕继续，保存会自动重试。"),
                                  {QDir::toNativeSeparators(folder), error}),
                         CaptionBanner::Severity::error, CaptionBanner::Action::chooseFolder};
}

QCoro::Task<> TranscriptSaver::runPeriodicSave(QCoro::Task<TranscriptSaveResult> pending, quint64 generation)
{
    std::weak_ptr<bool> alive = m_alive;
    const TranscriptSaveResult result = co_await pending;
    // A late failure must not raise a banner over a session that did not cause it.
    if (alive.expired() || !m_state.runtime().sessionGen.isCurrent(generation))
        co_return;
    reportOutcome(result, generation);
}

void TranscriptSaver::reportOutcome(const TranscriptSaveResult& result, quint64 generation)
{
    CaptionState& s = m_state;
    if (result.failed()) {
        if (m_bannerFor == generation)
            return; // once per session: the user has seen it
        m_bannerFor = generation;
        // The banner names the folder of the session's path, which can differ from the folder now
        // chosen in the settings.
        m_banner = folderBanner(QFileInfo(s.transcriptPath()).absolutePath(), *result.error);
        s.setErrorBanner(m_banner);
    } else if (result.path && m_banner && s.errorBanner() == m_banner) {
        s.setErrorBanner(std::nullopt); // the folder takes saves again
        m_banner.reset();
    }
}

QCoro::Task<TranscriptSaveResult> TranscriptSaver::saveNow()
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    // Taken before the await, for the same reason as in scheduleTranscriptSave.
    const quint64 generation = s.runtime().sessionGen.current();
    const TranscriptSaveResult result = co_await save(Kind::now, s.chunks(), generation,
                                                      s.meetingLanguageTimeline().localeIDs,
                                                      s.meetingSessionContext().selected);
    if (!alive.expired() && s.runtime().sessionGen.isCurrent(generation))
        reportOutcome(result, generation);
    co_return result;
}

QCoro::Task<TranscriptSaveResult> TranscriptSaver::saveTranscript(bool final,
                                                                  std::optional<QList<CaptionChunk>> snapshot,
                                                                  quint64 generation,
                                                                  std::optional<QStringList> localeIDs,
                                                                  std::optional<MeetingContext> meeting)
{
    return save(final ? Kind::final : Kind::periodic, std::move(snapshot), generation, std::move(localeIDs),
                std::move(meeting));
}

std::optional<QString> TranscriptSaver::skipReason(Kind kind, const QList<CaptionChunk>& chunks,
                                                   quint64 generation) const
{
    CaptionState& s = m_state;
    // A final save is exempt from the generation check, so it still writes for its own generation
    // once the counter has moved on.
    if (kind != Kind::final && !s.runtime().sessionGen.isCurrent(generation))
        return QStringLiteral("the session is over");
    const std::optional<QDateTime> startedAt = s.sessionStartedAt();
    if (!startedAt)
        return QStringLiteral("the session never began");
    // Worth keeping once, the session keeps its record: the final save writes
    // what is left after the last words withdrew rows, but never a record with
    // nothing spoken in it over the one written before.
    if (kind == Kind::final && m_keptFor == generation) {
        // With `enough` at 1, this asks whether any spoken chunk is left.
        if (spokenChunks(chunks, 1) > 0)
            return std::nullopt;
        return keptRecord(generation) ? QStringLiteral("nothing spoken is left; the record saved before stays")
                                      : QStringLiteral("nothing spoken is left");
    }
    if (chunks.isEmpty())
        return QStringLiteral("nothing was captioned");
    if (!worthSaving(chunks, *startedAt, s.clock().now()))
        return QStringLiteral("too short to keep (%1 of %2 spoken paragraphs, %3 of %4 s)")
            .arg(spokenChunks(chunks, minimumSpokenChunks))
            .arg(minimumSpokenChunks)
            .arg(startedAt->msecsTo(s.clock().now()) / 1000)
            .arg(minimumSessionMs / 1000);
    return std::nullopt;
}

bool TranscriptSaver::keptRecord(quint64 generation) const
{
    // m_savedFor adds that a write of this session succeeded, and the existence check confirms
    // that the file is still there.
    return m_keptFor == generation && m_savedFor == generation && !m_state.transcriptPath().isEmpty()
        && QFileInfo::exists(m_state.transcriptPath());
}

QCoro::Task<TranscriptSaveResult> TranscriptSaver::save(Kind kind, std::optional<QList<CaptionChunk>> snapshot,
                                                        quint64 generation, std::optional<QStringList> localeIDs,
                                                        std::optional<MeetingContext> meeting)
{
    CaptionState& s = m_state;
    const bool final = kind == Kind::final;
    const QList<CaptionChunk> chunks = snapshot ? std::move(*snapshot) : s.chunks();
    if (const std::optional<QString> reason = skipReason(kind, chunks, generation)) {
        if (final)
            qCInfo(lcTranscribe, "final record not written: %s", qPrintable(*reason));
        // A final save with nothing to write still reports the earlier record's path, so the
        // caller sees a record.
        if (final && keptRecord(generation))
            co_return TranscriptSaveResult::written(s.transcriptPath());
        co_return TranscriptSaveResult::skipped();
    }
    // Set before the gate, so a later final save writes even if withdrawn rows drop the chunks
    // below the threshold.
    m_keptFor = generation;
    const QDateTime startedAt = *s.sessionStartedAt();
    const QDateTime now = s.clock().now();
    // Only periodic saves are gated. For example, with the last save at 0 s, a periodic save at 4
    // s arms a trailing save for 10 s and writes nothing.
    if (kind == Kind::periodic && s.lastSaveAt() && s.lastSaveAt()->msecsTo(now) < gateMs) {
        armTrailingSave(generation, now);
        co_return TranscriptSaveResult::skipped();
    }
    // Stamped before the write's await, so saves that arrive while it runs are gated against it.
    s.setLastSaveAt(now);

    // Only after a failure in this session and with the folder changed; clearing the path lets
    // ensureTranscriptPath name a file in the new folder.
    if (m_failedFor == generation && !s.transcriptPath().isEmpty()
        && QFileInfo(s.transcriptPath()).absolutePath() != TranscriptFolder::path(s.settings()))
        s.setTranscriptPath(QString()); // another folder was chosen after a failed save
    const QString path = ensureTranscriptPath(chunks, startedAt, meeting);
    TranscriptMarkdown::Input input;
    input.chunks = chunks;
    input.startedAt = startedAt;
    input.meetingTitle = meeting ? MeetingContextTerms::recordTitle(meeting->title, titleCharacters) : QString();
    input.meetingLocaleIDs = localeIDs ? *localeIDs : s.meetingLanguageTimeline().localeIDs;
    input.targetLanguage = s.targetLang();
    const QString markdown = TranscriptMarkdown::render(input);

    std::weak_ptr<bool> alive = m_alive;
    // The folder is swept only on the session's first write.
    const bool sweep = m_sweptFor != generation;
    m_sweptFor = generation;
    const std::optional<QString> error = co_await m_writer.write(markdown, path, sweep);
    // The saver is gone: the result is returned without touching any member.
    if (alive.expired())
        co_return error ? TranscriptSaveResult::failure(*error) : TranscriptSaveResult::written(path);
    if (!error) {
        m_failedFor.reset();
        m_savedFor = generation;
        // Incremented on every successful write of the record.
        s.setTranscriptDiskRevision(s.transcriptDiskRevision() + 1);
        co_return TranscriptSaveResult::written(path);
    }
    m_failedFor = generation;
    qWarning("transcript: cannot save %s: %s", qPrintable(path), qPrintable(*error));
    if (!final)
        co_return TranscriptSaveResult::failure(*error);

    // The end of the session: nothing captured may be lost to a folder that
    // cannot be written.
    const std::optional<QString> elsewhere = co_await writeElsewhere(markdown, path);
    if (alive.expired())
        co_return elsewhere ? TranscriptSaveResult::written(*elsewhere, true) : TranscriptSaveResult::failure(*error);
    if (elsewhere) {
        qWarning("transcript: saved %s instead", qPrintable(*elsewhere));
        // The session's path now points at the relocated file.
        s.setTranscriptPath(*elsewhere);
        s.setTranscriptDiskRevision(s.transcriptDiskRevision() + 1);
        co_return TranscriptSaveResult::written(*elsewhere, true);
    }
    TranscriptSaveResult failed = TranscriptSaveResult::failure(*error);
    // Reported only if this session completed a write and that file still exists.
    if (m_savedFor == generation && QFileInfo::exists(path))
        failed.kept = path; // the atomic writes left the last complete record in place
    co_return failed;
}

QCoro::Task<std::optional<QString>> TranscriptSaver::writeElsewhere(QString markdown, QString failedPath)
{
    std::weak_ptr<bool> alive = m_alive;
    const QFileInfo failed(failedPath);
    const QString name = failed.fileName();
    // The default folder is tried first, then the unsaved folder; a folder equal to the failed one
    // is skipped.
    for (const QString& folder : {TranscriptFolder::defaultPath(), TranscriptFolder::unsavedPath()}) {
        if (folder == failed.absolutePath())
            continue;
        const QDir dir(folder);
        const qsizetype limit = m_nameLimit(folder);
        // The name is fitted to this folder's limit. If "X.md" exists, it tries "X (2).md", then
        // "X (3).md", so no file is replaced.
        QString target = dir.filePath(TranscriptNaming::fittedName(name, limit));
        for (int copy = 2; QFileInfo::exists(target); ++copy)
            target = dir.filePath(TranscriptNaming::numberedName(name, copy, limit));
        const std::optional<QString> error = co_await m_writer.write(markdown, target, true);
        if (alive.expired())
            co_return error ? std::nullopt : std::optional<QString>(target);
        if (!error)
            co_return target;
        // Logged, then the next folder is tried; if every folder fails, the result is nullopt.
        qWarning("transcript: cannot save %s either: %s", qPrintable(target), qPrintable(*error));
    }
    co_return std::nullopt;
}

void TranscriptSaver::armTrailingSave(quint64 generation, const QDateTime& now)
{
    // At most one trailing save per session is armed at a time.
    if (m_trailingFor == generation)
        return;
    m_trailingFor = generation;
    // The remaining part of the gate: a last save 4 s ago gives 10000 − 4000 = 6000 ms, and a last
    // save older than the gate gives 0.
    const qint64 waitMs = std::max<qint64>(0, gateMs - m_state.lastSaveAt()->msecsTo(now));
    m_trailing.hold(generation, runTrailingSave(generation, waitMs));
}

QCoro::Task<> TranscriptSaver::runTrailingSave(quint64 generation, qint64 waitMs)
{
    std::weak_ptr<bool> alive = m_alive;
    co_await m_state.clock().sleepFor(std::chrono::milliseconds(waitMs));
    if (alive.expired())
        co_return;
    // Reset before the save is scheduled, so that save can arm a new trailing save if it is gated
    // again.
    if (m_trailingFor == generation)
        m_trailingFor.reset();
    m_trailing.release(generation);
    // A session that ended during the wait gets no save from here.
    if (m_state.runtime().sessionGen.isCurrent(generation))
        scheduleTranscriptSave();
}
