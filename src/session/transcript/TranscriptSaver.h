#pragma once
// When and what the session writes to its transcript file.
//
// A save writes only when it is the stop's final save or its session is still
// the current one, the session has a start and at least one chunk, and the
// session is worth keeping (three spoken chunks and 30 s). Once a save of a
// session got past that rule, the session's final save writes whatever the
// chunks are then: the engine's last words can withdraw rows after the stop,
// and the record then holds what was kept. When they withdrew every spoken
// row, the final save writes nothing and the record saved before stays (the
// save reports that record's path). A final save that writes nothing says why
// in the log. A periodic save within 10 s of the last one is
// deferred, not dropped: one trailing save runs at the last save + 10 s with
// the chunks of that moment, so a crash loses at most about 10 s. The file's
// name is fixed at the first save of a session (or when the summary hand-off
// asks for it first) and kept to its end, unless a save failed and the user
// chose another records folder meanwhile.
//
// The save before a system sleep is a periodic save that passes the 10 s
// gate: it writes to the session's file in place.
//
// A records folder that cannot be written is reported at its first failed
// save, with a banner that leads to the folder setting; later saves keep
// trying. The stop's final save, and only it, goes to the default records
// folder when the folder still cannot be written, else to the unsaved folder,
// and says where. The temporary files of our dead writes in the records
// folder are swept (see TranscriptWriter: an only copy is recovered, never
// deleted) at the program's start and before a session's first save.
//
// Main thread; the write itself runs on the TranscriptWriter.
#include "calendar/MeetingContext.h"
#include "foundation/OwnedTask.h"
#include "session/records/CaptionBanner.h"
#include "session/records/CaptionChunk.h"
#include "session/transcript/TranscriptSaveResult.h"
#include "session/transcript/TranscriptWriter.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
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

    // Where a folder's name limit comes from (FileNameLimit::of unless set):
    // a file system of a smaller limit than the test machine's cannot be made
    // in a test.
    void setNameLimit(std::function<qsizetype(const QString& folder)> limit);

    // The session's transcript file, fixed by the first call of a session; its
    // name fits the records folder's name limit.
    QString ensureTranscriptPath(const QList<CaptionChunk>& chunks, const QDateTime& startedAt,
                                 const std::optional<MeetingContext>& meeting);

    // A periodic save of the current chunks. Its first failure in a session
    // raises the folder banner; a later save that works takes it away.
    void scheduleTranscriptSave();
    // A save of the current session now, past the 10 s gate (before a system
    // sleep); otherwise like a periodic save, banner included.
    QCoro::Task<TranscriptSaveResult> saveNow();
    // One save. `snapshot` and `localeIDs` default to the session's current ones.
    QCoro::Task<TranscriptSaveResult> saveTranscript(bool final, std::optional<QList<CaptionChunk>> snapshot,
                                                     quint64 generation, std::optional<QStringList> localeIDs,
                                                     std::optional<MeetingContext> meeting);

    // The banner of a records folder that cannot be written.
    static CaptionBanner folderBanner(const QString& folder, const QString& error);

private:
    enum class Kind { periodic, now, final };
    QCoro::Task<TranscriptSaveResult> save(Kind kind, std::optional<QList<CaptionChunk>> snapshot,
                                           quint64 generation, std::optional<QStringList> localeIDs,
                                           std::optional<MeetingContext> meeting);
    // Why a save of these chunks writes nothing, or nothing when it writes.
    std::optional<QString> skipReason(Kind kind, const QList<CaptionChunk>& chunks, quint64 generation) const;
    // Whether session `generation` was worth keeping and its record is on disk.
    bool keptRecord(quint64 generation) const;
    QCoro::Task<> runPeriodicSave(QCoro::Task<TranscriptSaveResult> pending, quint64 generation);
    // The banner after a save of the current session: raised at its first
    // failure, taken away by a later save that works.
    void reportOutcome(const TranscriptSaveResult& result, quint64 generation);
    // The final text where it can be written when the records folder cannot
    // take it: the default records folder, else the unsaved folder.
    QCoro::Task<std::optional<QString>> writeElsewhere(QString markdown, QString failedPath);
    // Arms the one trailing save of session `generation`, unless armed already.
    void armTrailingSave(quint64 generation, const QDateTime& now);
    QCoro::Task<> runTrailingSave(quint64 generation, qint64 waitMs);

    CaptionState& m_state;
    TranscriptWriter m_writer;
    std::function<qsizetype(const QString& folder)> m_nameLimit;
    std::optional<quint64> m_trailingFor;
    std::optional<quint64> m_sweptFor;  // the session whose first save swept the folder
    std::optional<quint64> m_failedFor; // the session whose last save failed
    std::optional<quint64> m_savedFor;  // the session with a complete record on disk
    std::optional<quint64> m_keptFor;   // the session once found worth keeping
    std::optional<quint64> m_bannerFor; // the session that was shown the folder banner
    std::optional<CaptionBanner> m_banner;
    OwnedTask m_trailing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
