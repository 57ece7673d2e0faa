#include "session/transcript/TranscriptSaver.h"

#include "foundation/Clock.h"
#include "session/CaptionState.h"
#include "session/MeetingContextTerms.h"
#include "session/preferences/TranscriptFolder.h"
#include "session/transcript/TranscriptMarkdown.h"
#include "session/transcript/TranscriptNaming.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>

TranscriptSaver::TranscriptSaver(CaptionState& state)
    : m_state(state)
{
}

TranscriptSaver::~TranscriptSaver()
{
    *m_alive = false;
}

bool TranscriptSaver::hasLetterOrDigit(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetterOrNumber(c))
            return true;
    return false;
}

bool TranscriptSaver::worthSaving(const QList<CaptionChunk>& chunks, const QDateTime& startedAt, const QDateTime& now)
{
    int spoken = 0;
    for (const CaptionChunk& chunk : chunks)
        if (!chunk.isMarker && hasLetterOrDigit(chunk.en) && ++spoken >= minimumSpokenChunks)
            break;
    return spoken >= minimumSpokenChunks && startedAt.msecsTo(now) >= minimumSessionMs;
}

QString TranscriptSaver::ensureTranscriptPath(const QList<CaptionChunk>& chunks, const QDateTime& startedAt,
                                              const std::optional<MeetingContext>& meeting)
{
    if (!m_state.transcriptPath().isEmpty())
        return m_state.transcriptPath();
    const QStringList locales = m_state.meetingLanguageTimeline().localeIDs;
    const QString language = TranscriptNaming::languagePart(locales.isEmpty() ? m_state.localeID() : locales.first());
    const QString target = TranscriptNaming::targetCode(m_state.targetLang());
    QString title = meeting ? MeetingContextTerms::recordTitle(meeting->title, titleCharacters) : QString();
    if (title.isEmpty())
        title = TranscriptNaming::fallbackTitle(chunks);
    const QDir folder(TranscriptFolder::path(m_state.settings()));
    const QString name = TranscriptNaming::firstFreeName(
        TranscriptNaming::fileStamp(startedAt), language, target, title,
        [&folder](const QString& candidate) { return QFileInfo::exists(folder.filePath(candidate)); });
    m_state.setTranscriptPath(folder.filePath(name));
    return m_state.transcriptPath();
}

void TranscriptSaver::scheduleTranscriptSave()
{
    // Every step before the write runs now; the write's end is not awaited
    // (the task finishes by itself).
    auto running = saveTranscript(false, m_state.chunks(), m_state.runtime().sessionGen.current(),
                                  m_state.meetingLanguageTimeline().localeIDs, m_state.meetingSessionContext().selected);
    (void)running;
}

QCoro::Task<TranscriptSaveResult> TranscriptSaver::saveTranscript(bool final,
                                                                  std::optional<QList<CaptionChunk>> snapshot,
                                                                  quint64 generation,
                                                                  std::optional<QStringList> localeIDs,
                                                                  std::optional<MeetingContext> meeting)
{
    CaptionState& s = m_state;
    if (!final && !s.runtime().sessionGen.isCurrent(generation))
        co_return TranscriptSaveResult::skipped();
    const QList<CaptionChunk> chunks = snapshot ? std::move(*snapshot) : s.chunks();
    if (chunks.isEmpty())
        co_return TranscriptSaveResult::skipped();
    const std::optional<QDateTime> startedAt = s.sessionStartedAt();
    if (!startedAt)
        co_return TranscriptSaveResult::skipped();
    const QDateTime now = s.clock().now();
    if (!worthSaving(chunks, *startedAt, now))
        co_return TranscriptSaveResult::skipped();
    if (!final && s.lastSaveAt() && s.lastSaveAt()->msecsTo(now) < gateMs) {
        armTrailingSave(generation, now);
        co_return TranscriptSaveResult::skipped();
    }
    s.setLastSaveAt(now);

    const QString path = ensureTranscriptPath(chunks, *startedAt, meeting);
    TranscriptMarkdown::Input input;
    input.chunks = chunks;
    input.startedAt = *startedAt;
    input.meetingTitle = meeting ? MeetingContextTerms::recordTitle(meeting->title, titleCharacters) : QString();
    input.meetingLocaleIDs = localeIDs ? *localeIDs : s.meetingLanguageTimeline().localeIDs;
    input.targetLanguage = s.targetLang();
    const QString markdown = TranscriptMarkdown::render(input);

    std::weak_ptr<bool> alive = m_alive;
    const std::optional<QString> error = co_await m_writer.write(markdown, path);
    if (error)
        co_return TranscriptSaveResult{std::nullopt, error};
    if (!alive.expired())
        s.setTranscriptDiskRevision(s.transcriptDiskRevision() + 1);
    co_return TranscriptSaveResult{path, std::nullopt};
}

void TranscriptSaver::armTrailingSave(quint64 generation, const QDateTime& now)
{
    if (m_trailingFor == generation)
        return;
    m_trailingFor = generation;
    const qint64 waitMs = std::max<qint64>(0, gateMs - m_state.lastSaveAt()->msecsTo(now));
    m_trailing.hold(generation, runTrailingSave(generation, waitMs));
}

QCoro::Task<> TranscriptSaver::runTrailingSave(quint64 generation, qint64 waitMs)
{
    std::weak_ptr<bool> alive = m_alive;
    co_await m_state.clock().sleepFor(std::chrono::milliseconds(waitMs));
    if (alive.expired())
        co_return;
    if (m_trailingFor == generation)
        m_trailingFor.reset();
    m_trailing.release(generation);
    if (m_state.runtime().sessionGen.isCurrent(generation))
        scheduleTranscriptSave();
}
