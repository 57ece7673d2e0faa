#pragma once
// The end of a session's record, after the stop drained the engine: the final
// transcript write, then (only once it is on disk, and after every hand-over
// queued during the session) the final meeting summary; the stop's status
// line from the write's outcome; and the wait the application performs
// before it quits.
//
// Before the final write, the translations the record still owes (rows shown
// translated that the stop cancelled or its last words revised) are sent once
// more and awaited, for a bounded time; the record and the summary's
// remaining segments are then built from the chunks of that moment, and rows
// still without a translation are written without one. Each task handle is kept with the generation of
// the stop that set it, and only that stop's task clears it.
//
// Main thread.
#include "session/lifecycle/SessionLifecycle.h"
#include "session/records/CaptionChunk.h"
#include "session/transcript/TranscriptSaveResult.h"
#include "summaries/coordinator/MeetingSummaryCandidate.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;
class MeetingSummaryDriving;
class TranscriptSaver;

class SessionEnding {
public:
    SessionEnding(CaptionState& state, TranscriptSaver& saver);
    ~SessionEnding();
    SessionEnding(const SessionEnding&) = delete;
    SessionEnding& operator=(const SessionEnding&) = delete;

    // completeStop's two steps: the final save, then the summary finalisation.
    void finalTranscript(const SessionLifecycle::StoppedSession& stopped);
    void summaryFinalization(const SessionLifecycle::StoppedSession& stopped);

    // Waits for the final transcript, then the summary finalisation, then a
    // summary retry (each read when it is reached).
    QCoro::Task<> waitForPendingMeetingFinalization();

    // The stop-time candidates: spoken chunks (not markers, a letter or digit
    // in the source) in order; the translation is preferred when it is
    // complete, not a draft, not empty and not a "⚠" note.
    static QList<MeetingSummaryCandidate> candidates(const QList<CaptionChunk>& chunks);

private:
    // What the stop captured for its later steps.
    struct Stop {
        quint64 generation = 0;
        bool summarize = false; // the summary is finalised for this stop
        std::optional<QString> recordID;
        std::optional<QDateTime> startedAt;
        QString targetLanguage;
        QStringList aliases;
        bool began = false;
        // Filled by the final save, once the owed translations are in.
        std::shared_ptr<QList<SummarySourceSegment>> remaining;
        std::shared_ptr<std::optional<TranscriptSaveResult>> saved;
    };
    QCoro::Task<> runFinalSave(Stop stop, QStringList localeIDs, std::optional<MeetingContext> meeting);
    QCoro::Task<> runFinalization(Stop stop, QCoro::Task<> finalSave, QCoro::Task<> ingress,
                                  MeetingSummaryDriving* coordinator);
    void reportSave(const Stop& stop, const TranscriptSaveResult& result);

    CaptionState& m_state;
    TranscriptSaver& m_saver;
    std::optional<Stop> m_stop; // between the two steps of one completeStop
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
