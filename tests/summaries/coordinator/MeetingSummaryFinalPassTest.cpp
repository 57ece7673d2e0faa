// The final pass of a meeting's summary, for the current meeting and for a
// parked one, its retry, and the stop-time leftovers of the caption session.
#include "CoordinatorFakes.h"

#include "summaries/coordinator/MeetingSummaryLifecycleBuffer.h"
#include "support/QtPrinters.h"

namespace {

using namespace CoordinatorFakes;
using Kind = CoordinatorState::Kind;
using ErrorKind = MeetingSummaryClientError::Kind;
using Status = MeetingSummaryStatus;

const QString kRecord1 = QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f");
const QString kSecondRecord = QStringLiteral("9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a");
const QString kPath = QStringLiteral("/records/a.md");

class MeetingSummaryFinalPassTest : public CoordinatorTest {
public:
    // Wraps coordinator.finalize in a StartedTask so a test can check done() after answering the
    // fake service. Remaining segments default to none, the generation to 1 and the path to kPath.
    // The helper takes the generation before the path, while coordinator.finalize takes the path
    // before the generation.
    StartedTask<> finalize(QList<SummarySourceSegment> remaining = {}, qint64 g = 1, const QString& path = kPath)
    {
        return StartedTask<>(coordinator.finalize(std::move(remaining), path, g));
    }
};

// Tests the buffer's own finalize. In the first case the candidate with a blank preferred text ("
// ") yields nothing and does not fall back to its source text. The candidate with no preferred
// text does use its source, trimmed from " later " to "later". Only ids that yield a segment, or
// were already recorded, end up in emittedIDs. For duplicate ids the earlier candidate wins.
TEST(MeetingSummaryLifecycleBufferTest, LeftoversBecomeSegments)
{
    const QDateTime start = kStart;
    struct Case {
        const char* name;
        QList<MeetingSummaryCandidate> candidates;
        QList<SummarySourceSegment> expected;
        QSet<QString> emitted;
    };
    // Converts fractional seconds after start into a time through milliseconds: at(59.99) is start
    // plus 59990 ms and at(-0.9) is start minus 900 ms. In the third case these come out as 0 and
    // 59 whole seconds, both rounded toward zero.
    const auto at = [&](double seconds) { return start.addMSecs(qint64(seconds * 1000)); };
    const std::vector<Case> cases = {
        {"a blank preferred text gives nothing and records no id",
         {{"a", at(1), QStringLiteral("  "), QStringLiteral("source")}, {"a", at(2), std::nullopt, QStringLiteral(" later ")}},
         {{"a", 2, QStringLiteral("later")}},
         {"a"}},
        {"the first of two with one id wins",
         {{"b", at(3), QStringLiteral("first"), {}}, {"b", at(4), QStringLiteral("second"), {}}},
         {{"b", 3, QStringLiteral("first")}},
         {"b"}},
        {"0.9 s before the start and 59.99 s after",
         {{"c", at(-0.9), QStringLiteral("early"), {}}, {"d", at(59.99), QStringLiteral("late"), {}}},
         {{"c", 0, QStringLiteral("early")}, {"d", 59, QStringLiteral("late")}},
         {"c", "d"}},
        {"an id handed over while running", {{"e", at(5), QStringLiteral("again"), {}}}, {}, {"e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingSummaryLifecycleBuffer buffer{start, {}};
        // The case is picked by matching its name, so renaming "handed over" silently turns that
        // case into an ordinary one. It pre-seeds "e" as already emitted, so its candidate gives
        // no segment.
        if (QString::fromUtf8(c.name).contains(QStringLiteral("handed over")))
            buffer.emittedIDs.insert(QStringLiteral("e"));
        EXPECT_EQ(buffer.finalize(c.candidates), c.expected);
        EXPECT_EQ(buffer.emittedIDs, c.emitted);
    }
}

// With nothing pending, the pass finishes before finalize returns. It writes one final document
// with status finished, takes updatedAt from the fake clock (kStart plus 30 s) and saves to the
// path given to this call rather than kPath.
TEST_F(MeetingSummaryFinalPassTest, NothingPendingSavesAFinalDocument)
{
    begin();
    clock.advance(30);
    StartedTask<> pass = finalize({}, 1, QStringLiteral("/records/renamed.md"));
    EXPECT_TRUE(pass.done());
    EXPECT_EQ(state(), CoordinatorState::finished(1));
    ASSERT_EQ(store.stored.size(), 1u);
    EXPECT_TRUE(store.stored[0].isFinal);
    EXPECT_EQ(store.stored[0].status, Status::finished);
    EXPECT_EQ(store.stored[0].updatedAt, kStart.addSecs(30));
    EXPECT_EQ(store.saves[0]->path, QStringLiteral("/records/renamed.md"));
    EXPECT_FALSE(coordinator.snapshot().lastError);
    EXPECT_TRUE(coordinator.snapshot().workingRecordIDs.isEmpty());

    // Finished: left alone, even with new segments.
    StartedTask<> again = finalize({segment(QStringLiteral("x"), 1, QStringLiteral("x"))});
    EXPECT_EQ(store.saves.size(), 1u);
    EXPECT_EQ(coordinator.snapshot().pendingCount, 0);
    // Unknown generation: nothing.
    StartedTask<> other = finalize({segment(QStringLiteral("y"), 1, QStringLiteral("y"))}, 7);
    EXPECT_EQ(store.saves.size(), 1u);
    EXPECT_TRUE(service.calls.empty());
}

// A pass started while an incremental request is out waits for it: the state is finalizing and
// there is still only one call. After that answer the three leftover segments go out over two
// requests, and only the last of them is final.
TEST_F(MeetingSummaryFinalPassTest, WaitsForTheRequestInFlightThenSendsFinalRequests)
{
    begin();
    accept(QStringLiteral("a"), QString(500, QChar(0x4e2d)));
    // At 180 s the accepted caption is sent as an incremental request, which the pass has to wait
    // for.
    StartedTask<> tick = tickAt(180);
    // Each segment is 12000 ASCII bytes. As SummaryRequestBuilderTest shows for three segments of
    // 12000, two fit one request's segment list but three do not.
    StartedTask<> pass = finalize({segment(QStringLiteral("b"), 200, QString(12000, QLatin1Char('b'))),
                                   segment(QStringLiteral("c"), 210, QString(12000, QLatin1Char('c'))),
                                   segment(QStringLiteral("d"), 220, QString(12000, QLatin1Char('d')))});
    EXPECT_EQ(state(), CoordinatorState::finalizing(1));
    EXPECT_EQ(service.calls.size(), 1u);
    service.answerLast(); // the incremental answer, merged as such
    // The merged incremental answer is stored with status finalizing and isFinal false, because
    // the pass is still running.
    EXPECT_EQ(store.stored.back().status, Status::finalizing);
    EXPECT_FALSE(store.stored.back().isFinal);
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.last().request.segments.size(), 2); // b and c fit, d does not
    EXPECT_FALSE(service.last().request.final);
    service.answerLast();
    ASSERT_EQ(service.calls.size(), 3u);
    EXPECT_TRUE(service.last().request.final);
    service.answerLast();
    EXPECT_TRUE(pass.done());
    EXPECT_EQ(state(), CoordinatorState::finished(1));
    EXPECT_EQ(store.stored.back().status, Status::finished);
    // sourceIndex gathers the id sent incrementally (a) and those sent by both final requests (b,
    // c, d).
    EXPECT_EQ(store.stored.back().sourceIndex.keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(MeetingSummaryFinalPassTest, AFirstSegmentTooLargeFailsWithItsTextSaved)
{
    begin();
    // 32000 escaped bytes: cut into pieces of 12288, the first piece alone is
    // fine; a request can never carry a segment whose JSON exceeds 31744 bytes,
    // so make one whose escapes push its id past that: a long id.
    SummarySourceSegment huge = segment(QString(32000, QLatin1Char('i')), 0, QStringLiteral("text"));
    StartedTask<> pass = finalize({huge});
    EXPECT_TRUE(pass.done());
    EXPECT_EQ(state(), CoordinatorState::failed(1, QStringLiteral("summary_request_too_large")));
    // The refused segment stays queued (pendingCount 1) for a retry, and its text is still written
    // into the saved sourceIndex.
    EXPECT_EQ(coordinator.snapshot().pendingCount, 1);
    ASSERT_FALSE(store.stored.empty());
    EXPECT_EQ(store.stored.back().status, Status::failed);
    EXPECT_TRUE(store.stored.back().sourceIndex.contains(huge.id));
    EXPECT_TRUE(service.calls.empty());
}

// Beginning meeting 2 while meeting 1's pass waits parks meeting 1's pass. Once the incremental
// answer arrives, the parked pass sends its final request and saves under kRecord1, while the
// coordinator stays active on generation 2.
TEST_F(MeetingSummaryFinalPassTest, ABeginDuringTheWaitHandsThePassToTheParkedWork)
{
    begin(1);
    accept(QStringLiteral("a"), QString(500, QChar(0x4e2d)));
    StartedTask<> tick = tickAt(180);
    StartedTask<> pass = finalize({segment(QStringLiteral("b"), 200, QStringLiteral("bye"))});
    begin(2, kSecondRecord, QStringLiteral("/records/b.md"));
    accept(QStringLiteral("n"), QStringLiteral("new meeting"), 2);
    service.answerLast(); // the incremental answer of meeting 1
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_TRUE(service.last().request.final);
    EXPECT_EQ(service.last().request.segments.size(), 1);
    EXPECT_EQ(service.last().request.segments[0].id, QStringLiteral("b"));
    service.answerLast();
    EXPECT_TRUE(pass.done());
    EXPECT_FALSE(coordinator.hasParkedWork(1));
    EXPECT_EQ(store.stored.back().recordID, kRecord1);
    EXPECT_EQ(store.stored.back().status, Status::finished);
    EXPECT_EQ(state(), CoordinatorState::active(2));
    EXPECT_EQ(coordinator.snapshot().pendingCount, 1);
    EXPECT_EQ(document().recordID, kSecondRecord);
}

// retryFinal runs only for the current generation after a failure, whether the failure came from
// an incremental request or from the final pass. It does nothing on a finished meeting, on another
// generation, or on an active meeting with no failure.
TEST_F(MeetingSummaryFinalPassTest, RetryFinalGuards)
{
    struct Case {
        const char* name;
        std::function<void(MeetingSummaryFinalPassTest&)> setUp;
        qint64 generation;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"finished", [](auto& t) { StartedTask<> p = t.finalize(); }, 1, false},
        {"another generation",
         [](auto& t) {
             t.accept(QStringLiteral("a"), QStringLiteral("a"));
             StartedTask<> p = t.finalize();
             t.service.failLast(ErrorKind::network);
         },
         2, false},
        {"active without a final failure", [](auto&) {}, 1, false},
        {"failed incrementally",
         [](auto& t) {
             t.accept(QStringLiteral("a"), QString(500, QChar(0x4e2d)));
             StartedTask<> p = t.tickAt(180);
             t.service.failLast(ErrorKind::network);
         },
         1, true},
        {"failed while finalising",
         [](auto& t) {
             t.accept(QStringLiteral("a"), QStringLiteral("a"));
             StartedTask<> p = t.finalize();
             t.service.failLast(ErrorKind::network);
         },
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so coordinator and fake state never leak between cases.
        // The empty TestBody override is needed because gtest's Test declares TestBody pure
        // virtual.
        struct Sandbox : MeetingSummaryFinalPassTest {
            void TestBody() override {}
        } t;
        t.begin();
        c.setUp(t);
        const size_t calls = t.service.calls.size();
        const size_t saves = t.store.saves.size();
        StartedTask<> retry(t.coordinator.retryFinal(kPath, c.generation));
        // A retry counts as having run if it sent a request or wrote a save; either one is enough.
        const bool ran = t.service.calls.size() > calls || t.store.saves.size() > saves;
        EXPECT_EQ(ran, c.runs);
        if (c.runs) {
            // In both running cases the retry's request is answered, which must complete it and
            // reach finished(1).
            t.service.answerLast();
            EXPECT_TRUE(retry.done());
            EXPECT_EQ(t.state(), CoordinatorState::finished(1));
        }
    }
}

// The shortcut "already final" holds only when the sidecar says so too.
TEST_F(MeetingSummaryFinalPassTest, AFailedFinalSaveIsWrittenByTheRetry)
{
    begin();
    accept(QStringLiteral("a"), QStringLiteral("a"));
    StartedTask<> pass = finalize();
    // Makes the next save fail, so the final answer is merged but its document is never written.
    // The failure state's own save that follows does succeed.
    store.failNext = true;
    service.answerLast(); // final answer; its save fails
    EXPECT_TRUE(pass.done());
    EXPECT_EQ(state().kind, Kind::failed);
    ASSERT_FALSE(store.stored.empty());
    EXPECT_EQ(store.stored.back().status, Status::failed); // the failure state's own save

    StartedTask<> retry(coordinator.retryFinal(kPath, 1));
    ASSERT_EQ(service.calls.size(), 2u); // the lost answer is asked for again
    EXPECT_NE(service.last().request.requestID, service.calls[0]->request.requestID);
    service.answerLast();
    EXPECT_TRUE(retry.done());
    EXPECT_EQ(state(), CoordinatorState::finished(1));
    ASSERT_FALSE(store.stored.empty());
    EXPECT_EQ(store.stored.back().status, Status::finished);
    EXPECT_TRUE(store.stored.back().isFinal);
}

TEST_F(MeetingSummaryFinalPassTest, AFailedSaveOfTheFinishedDocumentIsWrittenByTheRetry)
{
    begin();
    store.failNext = true;
    // With nothing pending no request is sent, and the only save, the final one, fails.
    StartedTask<> pass = finalize(); // nothing pending: the final save itself fails
    EXPECT_EQ(state().kind, Kind::failed);
    // The document in memory is already final even though the store refused it.
    EXPECT_TRUE(document().isFinal);
    StartedTask<> retry(coordinator.retryFinal(kPath, 1));
    // The retry only needs to write the document, so it completes without any call to the service.
    EXPECT_TRUE(retry.done());
    EXPECT_EQ(state(), CoordinatorState::finished(1));
    ASSERT_EQ(store.stored.size(), 1u);
    EXPECT_EQ(store.stored.back().status, Status::finished);
}

// Meeting 1 fails incrementally and is then parked by begin(2). Its final pass builds a new
// request instead of resending the stored retry request. Segments that arrive while that request
// is out are sent afterwards in a request of their own.
TEST_F(MeetingSummaryFinalPassTest, AParkedPassBuildsAFreshRequestAndSendsAnotherForLateSegments)
{
    begin(1);
    accept(QStringLiteral("a"), QString(500, QChar(0x4e2d)));
    StartedTask<> tick = tickAt(180);
    service.failLast(ErrorKind::network); // a stored retry request
    const QString stored = coordinator.retryRequest()->requestID;
    begin(2, kSecondRecord, QStringLiteral("/records/b.md"));
    StartedTask<> pass = finalize({segment(QStringLiteral("b"), 190, QStringLiteral("b"))}, 1);
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_NE(service.last().request.requestID, stored);
    EXPECT_TRUE(service.last().request.final);
    // Segments arrive for the parked meeting while its final request is out.
    StartedTask<> late = finalize({segment(QStringLiteral("c"), 195, QStringLiteral("c"))}, 1);
    service.answerLast();
    ASSERT_EQ(service.calls.size(), 3u);
    EXPECT_EQ(service.last().request.segments.size(), 1);
    EXPECT_EQ(service.last().request.segments[0].id, QStringLiteral("c"));
    service.answerLast();
    EXPECT_TRUE(pass.done());
    EXPECT_TRUE(late.done());
    EXPECT_FALSE(coordinator.hasParkedWork(1));
    EXPECT_EQ(store.stored.back().status, Status::finished);
    EXPECT_EQ(state(), CoordinatorState::active(2));
}

} // namespace
