#pragma once
// Turns the translated captions of a meeting into a structured summary: piece
// by piece while the meeting runs (tick), and once more after it stops
// (finalize). Requests go out through a MeetingSummaryServicing client, every
// accepted answer is saved through a MeetingSummaryPersisting store, and an
// older meeting still unfinished when a newer one begins is parked under its
// generation and carried on there.
//
// Executor:
// - All state lives on one strand, the Qt main loop; every public call is
//   made there. The operations that wait (retract, tick, finalize,
//   retryFinal, and the answer handling) are QCoro coroutines.
// - Every co_await lets other calls in. After each one the code reads the
//   fields and the parked entry again and checks the generation, the
//   in-flight request id and the ignored ids again; nothing read before a
//   wait is trusted after it.
// - begin, accept, start, finishFailureState, failWithoutRequest and the
//   ignored-id bookkeeping never wait, so they are atomic and keep the
//   session's call order by construction.
// - A request runs as a task of its own that holds the coordinator only
//   weakly, through a guard that goes stale when the coordinator is
//   destroyed; its outcome is then dropped.
// - persist() chains each save after the previous one, so saves reach the
//   store in call order whatever else runs meanwhile.
// - onChange runs on the strand, synchronously inside the change.
//
// Retries of incremental requests back off: 5 s after a failure, doubled for
// each failure in a row up to 300 s (300 s at once after `unauthorized`),
// counted from the failed request's trigger time; a merged answer resets it.
// A retried request whose validated answer was lost in a failed save, or
// whose answer failed validation, gets a fresh request id (the service counts
// the old one as completed); after "request already completed" or "request body
// mismatch" the stored request is dropped and the next attempt is built anew
// from the pending segments.
//
// The client and the store must outlive the coordinator and its requests.
#include "foundation/Clock.h"
#include "summaries/client/MeetingSummaryServicing.h"
#include "summaries/coordinator/MeetingSummaryDriving.h"
#include "summaries/coordinator/TaskCompletion.h"
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummarizeRequest.h"
#include "summaries/store/MeetingSummaryPersisting.h"

#include <QHash>
#include <QMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MeetingSummaryCoordinator final : public MeetingSummaryDriving {
public:
    using OnChange = std::function<void(const MeetingSummaryCoordinatorSnapshot&)>;

    // The meeting being summarised.
    struct Session {
        qint64 generation = 0;
        QString recordID; // lower-case UUID
        QString transcriptPath;
        QDateTime startedAt;
        QString targetLanguage; // English name of the caption target language
        QStringList aliases;    // normalised name aliases
    };

    // A request on its way: its id, a way to cancel it, and its end (after the
    // answer or failure has been handled and saved).
    struct RequestRun {
        QString requestID;
        std::shared_ptr<SummaryCancelToken> cancel;
        std::shared_ptr<TaskCompletion> ended;
    };
    using RequestHandle = std::shared_ptr<RequestRun>;

    // An older meeting's unfinished work; its document's status is its state.
    struct DetachedWork {
        QString transcriptPath;
        MeetingSummaryDocument document;
        QList<SummarySourceSegment> pending;
        std::optional<SummarizeRequest> retryRequest;
        QSet<QString> ignoredRequestIDs;
        std::optional<SummarizeRequest> lastStartedRequest;
        RequestHandle inFlight;
        std::optional<QString> inFlightRequestID;
        QString targetLanguage;
        QStringList aliases;
        bool failedDuringFinalization = false;
    };

    MeetingSummaryCoordinator(MeetingSummaryServicing& client, MeetingSummaryPersisting& store, OnChange onChange = {},
                              Clock& clock = Clock::system());
    ~MeetingSummaryCoordinator() override;
    MeetingSummaryCoordinator(const MeetingSummaryCoordinator&) = delete;
    MeetingSummaryCoordinator& operator=(const MeetingSummaryCoordinator&) = delete;

    void begin(qint64 generation, const QString& recordID, const QString& transcriptPath, const QDateTime& startedAt,
               const QString& targetLanguage, const QStringList& aliases) override;
    void accept(const SummarySourceSegment& segment, qint64 generation) override;
    QCoro::Task<> retract(QSet<QString> ids, qint64 generation) override;
    QCoro::Task<> tick(QDateTime now, qint64 generation) override;
    QCoro::Task<> finalize(QList<SummarySourceSegment> remaining, QString transcriptPath,
                           qint64 generation) override;
    QCoro::Task<> retryFinal(QString transcriptPath, qint64 generation) override;

    MeetingSummaryCoordinatorSnapshot snapshot() const override { return snapshotValue(); }
    bool isWorking(const QString& recordID) const override;

    // For tests and diagnostics.
    bool hasParkedWork(qint64 generation) const { return m_detached.contains(generation); }
    const DetachedWork* parkedWork(qint64 generation) const;
    const std::optional<SummarizeRequest>& retryRequest() const { return m_retryRequest; }
    std::optional<QDateTime> retryNotBefore() const { return m_retryNotBefore; }

    // The wait before the n-th incremental retry in a row (n >= 1).
    static std::chrono::seconds backoff(int failuresInARow, bool unauthorized);

private:
    // How a failed request is to be retried.
    struct RequestFailure {
        QString message;
        enum class Retry { same, freshID, rebuild } retry = Retry::same;
        bool unauthorized = false;
    };
    static RequestFailure failureOf(std::exception_ptr error);
    // The description of a client, store or other error.
    static QString errorText(const std::exception_ptr& error);

    bool isCurrent(qint64 generation) const { return m_session && m_session->generation == generation; }
    std::weak_ptr<int> guard() const { return m_guard; }
    void publish();
    MeetingSummaryCoordinatorSnapshot snapshotValue() const;
    QSet<QString> workingRecordIDs() const;
    void snapshotCurrentToDetached();
    QCoro::Task<> persist(MeetingSummaryDocument document, QString transcriptPath);
    // A save whose failure is only logged (parked meetings).
    QCoro::Task<> persistParked(MeetingSummaryDocument document, QString transcriptPath);

    bool isIgnored(const QString& requestID, qint64 generation) const;
    void clearIgnored(const QString& requestID, qint64 generation);
    void clearInFlight(qint64 generation, const QString& requestID);
    // An outcome for an ignored request: forgets the id and the in-flight
    // record (publishing for the current meeting) and says it was dropped.
    bool dropIfIgnored(const QString& requestID, qint64 generation);

    std::optional<SummarizeRequest> makeRequest(bool final) const;
    RequestHandle start(const SummarizeRequest& request, const QDateTime& triggeredAt, qint64 generation);
    static QCoro::Task<> runRequest(std::weak_ptr<int> guard, MeetingSummaryCoordinator* self,
                                    MeetingSummaryServicing* client, SummarizeRequest request, QDateTime triggeredAt,
                                    qint64 generation, RequestHandle run);
    QCoro::Task<> finishSuccess(SummarizeResponse answer, SummarizeRequest request, QDateTime triggeredAt,
                                qint64 generation);
    QCoro::Task<> finishFailure(SummarizeRequest request, qint64 generation, RequestFailure failure);
    void finishFailureState(const SummarizeRequest& request, qint64 generation, const RequestFailure& failure);
    void failWithoutRequest(qint64 generation, const QString& message);
    QCoro::Task<> applyDetachedSuccess(SummarizeResponse answer, SummarizeRequest request, QDateTime triggeredAt,
                                       qint64 generation);
    QCoro::Task<> applyDetachedFailure(SummarizeRequest request, qint64 generation);
    QCoro::Task<> finalizeDetached(QList<SummarySourceSegment> remaining, QString transcriptPath, qint64 generation);

    MeetingSummaryServicing& m_client;
    MeetingSummaryPersisting& m_store;
    OnChange m_onChange;
    Clock& m_clock;
    std::shared_ptr<int> m_guard = std::make_shared<int>(0);

    std::shared_ptr<TaskCompletion> m_persistenceTail;
    std::optional<Session> m_session;
    CoordinatorState m_state;
    std::optional<MeetingSummaryDocument> m_document;
    QList<SummarySourceSegment> m_pending;
    RequestHandle m_inFlight;
    std::optional<QString> m_inFlightRequestID;
    std::optional<SummarizeRequest> m_lastStartedRequest;
    QSet<QString> m_ignoredRequestIDs;
    QMap<qint64, DetachedWork> m_detached;
    std::optional<SummarizeRequest> m_retryRequest;
    std::optional<QDateTime> m_lastRequestAt;
    std::optional<QString> m_lastError;
    bool m_failedDuringFinalization = false;

    // Back-off of incremental retries.
    int m_failuresInARow = 0;
    std::optional<QDateTime> m_retryNotBefore;
    bool m_rebuildRetry = false; // the dropped retry request is owed as a fresh one
    // Whether the last successful save of the current meeting wrote its
    // document as final and "finished" (retryFinal's shortcut relies on it).
    bool m_savedFinalFinished = false;
};
