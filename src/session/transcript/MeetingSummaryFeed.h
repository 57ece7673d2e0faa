#pragma once
// The caption session's side of the meeting summary while captions run, and
// the re-run of a saved record's summary afterwards.
//
// Hand-over: once the session is worth saving, the summary is begun (once) and
// every eligible chunk (final source, complete translation, not a marker nor a
// draft, translation not blank) goes to the coordinator exactly once, in chunk
// order; the coordinator is asked at most every 5 s whether an incremental
// request is due. Begin, hand-overs and retractions of withdrawn chunks form
// one chain of tasks, each waiting for the one before, so the coordinator sees
// them in the order they were issued.
//
// Retry: a finished-with-failure summary of the session just stopped is retried
// in place (retryFinal); any other failed or interrupted record is rebuilt
// from its stored segments under a generation of its own, above every session
// generation. A retry never touches a session that is running or starting: it
// checks again after each wait.
//
// Main thread.
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;
class MeetingSummaryDriving;

class MeetingSummaryFeed {
public:
    static constexpr qint64 tickIntervalMs = 5'000;

    // `transcriptPath` fixes the session's transcript name (the saver's).
    using TranscriptPath = std::function<QString()>;

    MeetingSummaryFeed(CaptionState& state, TranscriptPath transcriptPath);
    ~MeetingSummaryFeed();
    MeetingSummaryFeed(const MeetingSummaryFeed&) = delete;
    MeetingSummaryFeed& operator=(const MeetingSummaryFeed&) = delete;

    // The chunk timer's step and the end of each completed translation.
    void queueTranslatedChunks(const QDateTime& now);
    // Chunks withdrawn by a revision of the running text leave the summary.
    void retract(const QSet<QUuid>& ids);

    bool canRetry(const std::optional<QString>& recordID) const;
    void retry(const MeetingSummaryDocument& document, const QString& transcriptPath);

    // The segment of an eligible chunk's translation (id, seconds, trimmed text).
    static SummarySourceSegment segment(const QString& id, const QDateTime& startedAt, const QDateTime& createdAt,
                                        const QString& text);

private:
    // Adds `step` to the hand-over chain: it runs after every earlier link.
    void chain(std::function<QCoro::Task<>()> step);
    static QCoro::Task<> runLink(QCoro::Task<> previous, std::function<QCoro::Task<>()> step,
                                 std::weak_ptr<bool> alive, CaptionState* state, quint64 link);
    QCoro::Task<> runFinishingRetry(QString recordID, QString transcriptPath, quint64 generation, quint64 owner);
    QCoro::Task<> runRebuildingRetry(MeetingSummaryDocument document, QString transcriptPath,
                                     QList<SummarySourceSegment> segments, QDateTime startedAt, QString target,
                                     QStringList aliases, quint64 owner);
    // The retry's last step: its handle, the busy mark, the records page's reload.
    void endRetry(const QString& recordID, quint64 owner);
    // No session runs or starts.
    bool idle() const;

    CaptionState& m_state;
    TranscriptPath m_transcriptPath;
    quint64 m_retryOwner = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
