/*
 * Test doubles that let coordinator tests decide when each asynchronous step ends.
 * FakeSummaryService records every summarize call with its request and cancel token and suspends
 * it on its own gate until answer or fail sets a result and settles that gate. FakeSummaryStore
 * does the same for saves, but settles at once unless hold is set, and fails one save when
 * failNext is set. CoordinatorTest owns the clock, both fakes, the list of pushed snapshots and
 * the coordinator, and forwards begin, accept and tick with generation 1 by default.
 */
#pragma once
// A summary service whose calls end when the test releases them, a store whose
// saves can be held or failed, and a coordinator wired to both on a FakeClock.
// Everything resumes inside the release calls: no event loop, no timing.
#include "summaries/client/MeetingSummaryClientError.h"
#include "summaries/client/MeetingSummaryServicing.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/coordinator/TaskCompletion.h"
#include "summaries/store/MeetingRecordError.h"
#include "summaries/store/MeetingSummaryPersisting.h"
#include "support/FakeClock.h"
#include "support/StartedTask.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CoordinatorFakes {

class FakeSummaryService final : public MeetingSummaryServicing {
public:
    // One summarize call as the fake saw it; answer() or fail() sets at most one of answer and
    // error before settling the gate.
    struct Call {
        SummarizeRequest request;
        std::shared_ptr<SummaryCancelToken> cancel;
        std::shared_ptr<TaskCompletion> gate = TaskCompletion::make();
        std::optional<SummarizeResponse> answer;
        std::optional<MeetingSummaryClientError> error;
    };

    // The call is recorded before suspending, so tests can read calls and last() while the
    // coroutine waits; once resumed, a set error wins, otherwise the answer must have been set by
    // answer().
    QCoro::Task<SummarizeResponse> summarize(SummarizeRequest request,
                                             std::shared_ptr<SummaryCancelToken> cancel) override
    {
        // Held by shared_ptr so the reference the suspended coroutine keeps stays valid when calls
        // grows.
        auto call = std::make_shared<Call>();
        call->request = std::move(request);
        call->cancel = std::move(cancel);
        calls.push_back(call);
        co_await *call->gate;
        if (call->error)
            throw *call->error;
        co_return *call->answer;
    }

    // Requires at least one recorded call.
    Call& last() { return *calls.back(); }
    // Answers call `i` with a summary whose one overview item rests on the
    // request's last segment.
    void answer(size_t i)
    {
        Call& call = *calls.at(i);
        // The request must carry at least one segment. Example: a request with segments p then r2
        // gets overview item "o-r2" citing r2 at its start second, and processedThrough "r2".
        const SummarySourceSegment& s = call.request.segments.last();
        SummarizeResponse response;
        response.content.overview = {{QStringLiteral("o-") + s.id, QStringLiteral("概要"), {{s.id, s.startSeconds}}}};
        response.processedThrough = s.id;
        // Echoing the request's versions keeps the answer matched to what was asked.
        response.schemaVersion = call.request.schemaVersion;
        response.promptVersion = call.request.promptVersion;
        call.answer = response;
        // Settling resumes the waiting summarize coroutine, and the coordinator awaiting it,
        // inside this call.
        call.gate->settle();
    }
    void fail(size_t i, MeetingSummaryClientError error)
    {
        calls.at(i)->error = error;
        calls.at(i)->gate->settle();
    }
    // With no calls, size() - 1 wraps and at() throws std::out_of_range.
    void answerLast() { answer(calls.size() - 1); }
    void failLast(MeetingSummaryClientError::Kind kind) { fail(calls.size() - 1, MeetingSummaryClientError(kind)); }

    std::vector<std::shared_ptr<Call>> calls;
};

class FakeSummaryStore final : public MeetingSummaryPersisting {
public:
    struct Save {
        MeetingSummaryDocument document;
        QString path;
        std::shared_ptr<TaskCompletion> gate = TaskCompletion::make();
        std::optional<QString> failure;
        bool done = false;
    };

    // The failure is fixed when the save starts, so failNext hits the next save to begin, not the
    // next one to end.
    QCoro::Task<> save(MeetingSummaryDocument document, QString transcriptPath) override
    {
        auto save = std::make_shared<Save>();
        save->document = std::move(document);
        save->path = std::move(transcriptPath);
        save->failure = failNext ? std::optional(QStringLiteral("disk full")) : std::nullopt;
        failNext = false;
        if (!hold)
            save->gate->settle();
        // Recorded before the await so tests see saves that are still held.
        saves.push_back(save);
        co_await *save->gate;
        // Set on failure too: done means the save ended, not that it succeeded.
        save->done = true;
        if (save->failure)
            throw MeetingRecordFileError(MeetingRecordFileError::Step::write, save->path, *save->failure);
        stored.push_back(save->document);
    }

    void releaseAll()
    {
        // Indexing re-reads size() each pass, so a save started by a coroutine this loop resumed
        // is settled as well.
        for (size_t i = 0; i < saves.size(); ++i)
            saves[i]->gate->settle();
    }

    bool hold = false;     // saves wait until released
    bool failNext = false; // the next save fails
    std::vector<std::shared_ptr<Save>> saves;
    std::vector<MeetingSummaryDocument> stored; // successful saves, in the order they ended
};

inline QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

inline const QDateTime kStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

inline SummarySourceSegment segment(const QString& id, qint64 second, const QString& text)
{
    return {id, second, text};
}

class CoordinatorTest : public ::testing::Test {
public:
    // Starting the wall clock at kStart makes tickAt's elapsed time begin at zero.
    CoordinatorTest() { clock.setWall(kStart); }

    void begin(qint64 g = 1, const QString& recordID = QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f"),
               const QString& path = QStringLiteral("/records/a.md"))
    {
        coordinator.begin(g, recordID, path, kStart, QStringLiteral("Simplified Chinese"), {QStringLiteral("Alex")});
    }
    void accept(const QString& id, const QString& text, qint64 g = 1, qint64 second = 0)
    {
        coordinator.accept(segment(id, second, text), g);
    }
    // A tick `seconds` after the meeting start; returns the running call.
    StartedTask<> tickAt(double seconds, qint64 g = 1)
    {
        // The clock only moves forward; asking for an earlier time leaves it alone but still
        // passes that earlier time to tick.
        const double elapsed = double(kStart.msecsTo(clock.now())) / 1000.0;
        if (seconds > elapsed)
            clock.advance(seconds - elapsed);
        return StartedTask<>(coordinator.tick(kStart.addMSecs(qint64(seconds * 1000)), g));
    }
    CoordinatorState state() const { return coordinator.snapshot().state; }
    // Reads the last pushed snapshot, not coordinator.snapshot(); needs at least one pushed
    // snapshot that holds a document.
    const MeetingSummaryDocument& document() const { return *snapshots.back().document; }

    FakeClock clock;
    FakeSummaryService service;
    FakeSummaryStore store;
    std::vector<MeetingSummaryCoordinatorSnapshot> snapshots;
    // Declared last so the members it is handed are constructed before it.
    MeetingSummaryCoordinator coordinator{service, store,
                                          [this](const MeetingSummaryCoordinatorSnapshot& s) { snapshots.push_back(s); },
                                          clock};
};

} // namespace CoordinatorFakes
