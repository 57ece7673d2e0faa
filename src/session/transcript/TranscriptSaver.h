#pragma once
// When and what the session writes to its transcript file.
//
// A save writes only when it is the stop's final save or its session is still
// the current one, the session has a start and at least one chunk, and the
// session is worth keeping (three spoken chunks and 30 s). A periodic save
// within 10 s of the last one is deferred, not dropped: one trailing save runs
// at the last save + 10 s with the chunks of that moment, so a crash loses at
// most about 10 s. The file's name is fixed at the first save of a session (or
// when the summary hand-off asks for it first) and kept to its end.
//
// Main thread; the write itself runs on the TranscriptWriter.
#include "calendar/MeetingContext.h"
#include "foundation/OwnedTask.h"
#include "session/records/CaptionChunk.h"
#include "session/transcript/TranscriptSaveResult.h"
#include "session/transcript/TranscriptWriter.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;

class TranscriptSaver {
public:
    static constexpr qint64 gateMs = 10'000;
    static constexpr qint64 minimumSessionMs = 30'000;
    static constexpr int minimumSpokenChunks = 3;
    static constexpr int titleCharacters = 80;

    explicit TranscriptSaver(CaptionState& state);
    ~TranscriptSaver();
    TranscriptSaver(const TranscriptSaver&) = delete;
    TranscriptSaver& operator=(const TranscriptSaver&) = delete;

    // Whether `text` has a letter or a number (Unicode properties): a spoken chunk.
    static bool hasLetterOrDigit(const QString& text);
    // At least three non-marker chunks whose source has a letter or a digit,
    // and `now` at least 30 s after `startedAt`.
    static bool worthSaving(const QList<CaptionChunk>& chunks, const QDateTime& startedAt, const QDateTime& now);

    // The session's transcript file, fixed by the first call of a session.
    QString ensureTranscriptPath(const QList<CaptionChunk>& chunks, const QDateTime& startedAt,
                                 const std::optional<MeetingContext>& meeting);

    // A periodic save of the current chunks; its failure stays silent.
    void scheduleTranscriptSave();
    // One save. `snapshot` and `localeIDs` default to the session's current ones.
    QCoro::Task<TranscriptSaveResult> saveTranscript(bool final, std::optional<QList<CaptionChunk>> snapshot,
                                                     quint64 generation, std::optional<QStringList> localeIDs,
                                                     std::optional<MeetingContext> meeting);

private:
    // Arms the one trailing save of session `generation`, unless armed already.
    void armTrailingSave(quint64 generation, const QDateTime& now);
    QCoro::Task<> runTrailingSave(quint64 generation, qint64 waitMs);

    CaptionState& m_state;
    TranscriptWriter m_writer;
    std::optional<quint64> m_trailingFor;
    OwnedTask m_trailing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
