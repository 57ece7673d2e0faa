// The coordinator while a meeting runs: intake, withdrawals, parking, ordered
// saves, when incremental requests go out, and what answers and failures do.
// Service calls and saves end only when the test releases them.
#include "CoordinatorFakes.h"

#include "support/QtPrinters.h"

#include <QLoggingCategory>

namespace {

using namespace CoordinatorFakes;
using Kind = CoordinatorState::Kind;
using ErrorKind = MeetingSummaryClientError::Kind;
using Status = MeetingSummaryStatus;

// Record id for a second meeting, distinct from the default one begin() uses.
const QString kRecord2 = QStringLiteral("9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b6a");

// 500 characters in one segment.
QString chars(int n)
{
    // Builds n copies of one character, so the pending character count is exact.
    return QString(n, QChar(0x4e2d));
}

// Separate name so the sandboxes below can derive from it.
class MeetingSummaryCoordinatorTest : public CoordinatorTest {};

// ------------------------------------------------------------------ intake

TEST_F(MeetingSummaryCoordinatorTest, RepeatedSegmentsAreTakenOnce)
{
    begin();
    accept(QStringLiteral("a"), QStringLiteral("one"));
    accept(QStringLiteral("a"), QStringLiteral("one again"));
    // An empty caption is not taken: it adds nothing pending and pushes no snapshot, which is why
    // b can still be taken later.
    accept(QStringLiteral("b"), QString());
    EXPECT_EQ(coordinator.snapshot().pendingCount, 1);
    EXPECT_EQ(snapshots.size(), 3u); // begin and both taken segments, even the repeat

    // After 500 characters of b, the tick at 180 s sends a and b together.
    accept(QStringLiteral("b"), chars(500));
    StartedTask<> tick = tickAt(180);
    service.answerLast();
    EXPECT_TRUE(tick.done());
    // A repeat of an id that was already summarised is dropped, so nothing is left pending.
    accept(QStringLiteral("a"), QStringLiteral("already summarised"));
    EXPECT_EQ(coordinator.snapshot().pendingCount, 0);
}

// One retract scenario: the ids withdrawn, the pending count after, the expected retry size,
// whether the answer in flight gets dropped, and the overview item ids and source index keys left
// in the document.
struct RetractCase {
    const char* name;
    QSet<QString> ids;
    qsizetype pending;
    std::optional<qsizetype> retrySegments; // none: no retry request left
    bool ignored;
    QStringList overviewItems;
    QStringList sourceIndex;
};

TEST_F(MeetingSummaryCoordinatorTest, RetractTable)
{
    // Before the retract, r1, r2, x:0, x:1a and xy are pending (5); withdrawing x takes only x:0,
    // giving 4, and p is already summarised, so withdrawing it leaves 5 but empties the overview.
    const std::vector<RetractCase> cases = {
        {"pieces go with their caption; x:1a and xy stay", {"x"}, 4, 2, false, {"o-p"}, {"p", "r1", "r2"}},
        {"a retry segment: trimmed, same id; the request in flight is ignored", {"r1"}, 4, 1, true, {"o-p"},
         {"p", "r2"}},
        {"every retry segment: cleared", {"r1", "r2"}, 3, std::nullopt, true, {"o-p"}, {"p"}},
        {"a segment the previous summary refers to", {"p"}, 5, 2, true, {}, {"r1", "r2"}},
        {"other segments", {"zz"}, 5, 2, false, {"o-p"}, {"p", "r1", "r2"}},
    };
    for (const RetractCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A local subclass supplying TestBody gives each case a fresh fixture, clock and fakes.
        struct Sandbox : MeetingSummaryCoordinatorTest {
            void TestBody() override {}
        } t;
        t.begin();
        // One merged answer resting on "p".
        t.accept(QStringLiteral("p"), chars(500));
        // 180 s with 500 characters pending meets the first-request thresholds.
        StartedTask<> first = t.tickAt(180);
        t.service.answerLast();
        // A failed request carrying r1 and r2 becomes the retry request.
        t.accept(QStringLiteral("r1"), chars(3000));
        t.accept(QStringLiteral("r2"), chars(3000));
        // 6000 characters within 300 s of the merged request send at 200 s.
        StartedTask<> second = t.tickAt(200);
        t.service.failLast(ErrorKind::network);
        ASSERT_TRUE(t.coordinator.retryRequest());
        // Segments that arrive later.
        t.accept(QStringLiteral("x:0"), QStringLiteral("piece"));
        t.accept(QStringLiteral("x:1a"), QStringLiteral("not a piece"));
        t.accept(QStringLiteral("xy"), QStringLiteral("another caption"));
        // The retry goes out and stays in flight.
        StartedTask<> third = t.tickAt(300);
        ASSERT_FALSE(third.done());
        // The request in flight is the stored retry request itself.
        const QString inFlightID = t.service.last().request.requestID;
        const qsizetype saves = qsizetype(t.store.saves.size());
        // The store is not held, so the retract's save ends and the task is done at once.
        StartedTask<> retract(t.coordinator.retract(c.ids, 1));
        EXPECT_TRUE(retract.done());
        EXPECT_EQ(t.coordinator.snapshot().pendingCount, c.pending);
        ASSERT_EQ(t.coordinator.retryRequest().has_value(), c.retrySegments.has_value());
        if (c.retrySegments) {
            EXPECT_EQ(t.coordinator.retryRequest()->segments.size(), *c.retrySegments);
            EXPECT_EQ(t.coordinator.retryRequest()->requestID, inFlightID);
        }
        QStringList overview;
        const MeetingSummaryCoordinatorSnapshot now = t.coordinator.snapshot();
        for (const SummaryBlock& b : now.document->content.overview)
            overview << b.id;
        EXPECT_EQ(overview, c.overviewItems);
        EXPECT_EQ(t.coordinator.snapshot().document->sourceIndex.keys(), c.sourceIndex);
        // Every case saves exactly once, even when no id matched.
        EXPECT_EQ(qsizetype(t.store.saves.size()), saves + 1);

        // The answer in flight: dropped when ignored, merged otherwise.
        t.service.answerLast();
        EXPECT_TRUE(third.done());
        EXPECT_FALSE(t.coordinator.snapshot().isRequestInFlight);
        EXPECT_EQ(t.coordinator.snapshot().document->processedThrough == QStringLiteral("r2"), !c.ignored);
    }
}

TEST_F(MeetingSummaryCoordinatorTest, RetractDoesNothingForAnotherGenerationOrNoIDs)
{
    // Before any begin there is no meeting, so this changes nothing.
    StartedTask<> before(coordinator.retract({QStringLiteral("a")}, 1));
    begin();
    accept(QStringLiteral("a"), QStringLiteral("one"));
    const size_t pushed = snapshots.size();
    // Neither a generation other than the active one nor an empty id set pushes a snapshot, saves
    // or drops the pending segment.
    StartedTask<> other(coordinator.retract({QStringLiteral("a")}, 2));
    StartedTask<> none(coordinator.retract({}, 1));
    EXPECT_EQ(snapshots.size(), pushed);
    EXPECT_TRUE(store.saves.empty());
    EXPECT_EQ(coordinator.snapshot().pendingCount, 1);
}

// ------------------------------------------------------------------- begin

TEST_F(MeetingSummaryCoordinatorTest, ALowerGenerationIsParkedOnceAndLeavesTheMeetingAlone)
{
    begin(5);
    accept(QStringLiteral("a"), QStringLiteral("one"), 5);
    const size_t pushed = snapshots.size();
    // A lower generation than the active 5 is parked, not made active.
    coordinator.begin(3, kRecord2, QStringLiteral("/records/old.md"), kStart, QStringLiteral("English"), {});
    ASSERT_TRUE(coordinator.hasParkedWork(3));
    EXPECT_EQ(coordinator.parkedWork(3)->document.recordID, kRecord2);
    // A second begin for generation 3 keeps the first parked entry.
    coordinator.begin(3, QStringLiteral("aaaaaaaa-0000-4000-8000-000000000000"), QStringLiteral("/x.md"), kStart,
                      QStringLiteral("English"), {});
    EXPECT_EQ(coordinator.parkedWork(3)->document.recordID, kRecord2);
    EXPECT_EQ(snapshots.size(), pushed);
    EXPECT_EQ(state(), CoordinatorState::active(5));
    EXPECT_EQ(coordinator.snapshot().pendingCount, 1);
}

TEST_F(MeetingSummaryCoordinatorTest, AWorkingRecordIsNotOpenedTwice)
{
    begin(1);
    // Same record id as the working meeting under a new generation: refused, nothing parked and
    // generation 1 stays active.
    coordinator.begin(2, QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f"), QStringLiteral("/b.md"), kStart,
                      QStringLiteral("English"), {});
    EXPECT_EQ(state(), CoordinatorState::active(1));
    EXPECT_FALSE(coordinator.hasParkedWork(1));
}

TEST_F(MeetingSummaryCoordinatorTest, AHigherGenerationParksTheRequestInFlightAndItsAnswerLandsThere)
{
    begin(1);
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> tick = tickAt(180);
    // Generation 2 parks generation 1 without cancelling its call; its record still counts as
    // working.
    begin(2, kRecord2, QStringLiteral("/records/b.md"));
    EXPECT_FALSE(service.last().cancel->isCancelled());
    ASSERT_TRUE(coordinator.hasParkedWork(1));
    EXPECT_TRUE(coordinator.isWorking(QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f")));

    // The late answer is merged into the parked entry and saved to that meeting's own path, while
    // generation 2's document stays untouched.
    service.answerLast();
    EXPECT_TRUE(tick.done());
    const auto* parked = coordinator.parkedWork(1);
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->document.processedThrough, QStringLiteral("a"));
    EXPECT_EQ(parked->document.status, Status::finalizing);
    EXPECT_TRUE(parked->pending.isEmpty());
    EXPECT_FALSE(parked->inFlight);
    EXPECT_EQ(store.stored.back().recordID, QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f"));
    EXPECT_EQ(store.saves.back()->path, QStringLiteral("/records/a.md"));
    EXPECT_EQ(state(), CoordinatorState::active(2));
    EXPECT_FALSE(document().processedThrough);
}

TEST_F(MeetingSummaryCoordinatorTest, BeginForTheSameGenerationCancelsTheCallInFlight)
{
    begin(1);
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> tick = tickAt(180);
    // Beginning the same generation again cancels the token of the call in flight.
    begin(1);
    EXPECT_TRUE(service.last().cancel->isCancelled());
    // The fake does not throw on cancel, so the test ends the call with a cancelled error itself.
    service.failLast(ErrorKind::cancelled);
    EXPECT_TRUE(tick.done());
    EXPECT_EQ(state(), CoordinatorState::active(1)); // the stale failure changed nothing
    EXPECT_FALSE(coordinator.retryRequest());
}

// ------------------------------------------------------------------- saves

TEST_F(MeetingSummaryCoordinatorTest, SavesReachTheStoreInCallOrderWhenTheFirstIsSlowOrFails)
{
    for (const bool firstFails : {false, true}) {
        SCOPED_TRACE(firstFails ? "the first save fails" : "the first save is slow");
        struct Sandbox : MeetingSummaryCoordinatorTest {
            void TestBody() override {}
        } t;
        t.begin();
        t.accept(QStringLiteral("a"), QStringLiteral("one"));
        t.accept(QStringLiteral("b"), QStringLiteral("two"));
        // hold stays on, so every save here waits for an explicit settle.
        t.store.hold = true;
        t.store.failNext = firstFails;
        StartedTask<> first(t.coordinator.retract({QStringLiteral("a")}, 1));
        StartedTask<> second(t.coordinator.retract({QStringLiteral("b")}, 1));
        // Saves are chained: the second retract's save is not even started until the first ends.
        ASSERT_EQ(t.store.saves.size(), 1u); // the second waits for the first
        // Settling the first, whether it fails or not, starts the second.
        t.store.saves[0]->gate->settle();
        ASSERT_EQ(t.store.saves.size(), 2u);
        t.store.saves[1]->gate->settle();
        EXPECT_TRUE(first.done());
        EXPECT_TRUE(second.done());
        EXPECT_TRUE(t.store.saves[0]->done);
        // A failed first save reaches neither stored nor blocks the second.
        EXPECT_EQ(t.store.stored.size(), firstFails ? 1u : 2u);
    }
}

// ---------------------------------------------------------------- requests

TEST_F(MeetingSummaryCoordinatorTest, TickThresholdsIncludeTheirBounds)
{
    // One threshold check: whether a request was merged at 180 s first, the tick time, the
    // characters pending and whether a call goes out.
    struct Case {
        const char* name;
        bool merged;    // one answer merged at 180 s first
        double at;      // seconds after the start
        int characters; // pending
        bool sends;
    };
    // Before any merge both 180 s and 500 characters are needed; after a merge at 180 s, either
    // 6000 characters or 300 s since it suffice, e.g. one character at 480 s.
    const std::vector<Case> cases = {
        {"179.9 s", false, 179.9, 10000, false}, {"180 s", false, 180, 10000, true},
        {"499 characters", false, 200, 499, false}, {"500 characters", false, 200, 500, true},
        {"5999 within 300 s", true, 479.9, 5999, false}, {"6000 within 300 s", true, 300, 6000, true},
        {"300 s after the last merged request", true, 480, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Sandbox : MeetingSummaryCoordinatorTest {
            void TestBody() override {}
        } t;
        t.begin();
        if (c.merged) {
            t.accept(QStringLiteral("m"), chars(500));
            StartedTask<> merged = t.tickAt(180);
            t.service.answerLast();
        }
        const size_t calls = t.service.calls.size();
        int left = c.characters;
        // Splits into segments of at most 3000 characters: 10000 becomes s0 to s3 with 3000, 3000,
        // 3000 and 1000.
        for (int i = 0; left > 0; ++i, left -= 3000)
            t.accept(QStringLiteral("s%1").arg(i), chars(std::min(left, 3000)));
        StartedTask<> tick = t.tickAt(c.at);
        // A send shows as a new recorded call; the tick may stay in flight.
        EXPECT_EQ(t.service.calls.size() > calls, c.sends);
    }
}

TEST_F(MeetingSummaryCoordinatorTest, RetriesBackOffAndAMergedAnswerResetsTheWait)
{
    begin();
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> first = tickAt(180);
    const QString id = service.last().request.requestID;
    service.failLast(ErrorKind::rateLimited);
    EXPECT_EQ(state(), CoordinatorState::failed(1, QStringLiteral("rateLimited")));

    // Waits of 5 s, 10 s, 20 s, 40 s after each failure in a row.
    double at = 180;
    size_t calls = 1;
    for (int wait : {5, 10, 20, 40}) {
        SCOPED_TRACE(wait);
        StartedTask<> early = tickAt(at + wait - 0.1);
        EXPECT_EQ(service.calls.size(), calls);
        StartedTask<> due = tickAt(at + wait);
        EXPECT_EQ(service.calls.size(), ++calls);
        EXPECT_EQ(service.last().request.requestID, id);
        at += wait;
        service.failLast(ErrorKind::server);
    }
    // The doubling is capped at 300 s, and with the second argument set even the first failure
    // waits 300 s.
    EXPECT_EQ(MeetingSummaryCoordinator::backoff(7, false), std::chrono::seconds(300));
    EXPECT_EQ(MeetingSummaryCoordinator::backoff(12, false), std::chrono::seconds(300));
    EXPECT_EQ(MeetingSummaryCoordinator::backoff(1, true), std::chrono::seconds(300));

    // After five failures in a row the doubled wait is 80 s, so the retry goes out here and its
    // answer is merged.
    StartedTask<> retry = tickAt(at + 80);
    service.answerLast();
    // A merged answer clears the retry wait.
    EXPECT_FALSE(coordinator.retryNotBefore());
    accept(QStringLiteral("b"), chars(6000));
    StartedTask<> next = tickAt(at + 85);
    service.failLast(ErrorKind::server);
    // The count restarted, so the next failure waits 5 s again.
    EXPECT_EQ(*coordinator.retryNotBefore(), clock.now().addSecs(5));
}

TEST_F(MeetingSummaryCoordinatorTest, UnauthorizedWaitsTheLongestAtOnce)
{
    begin();
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> first = tickAt(180);
    service.failLast(ErrorKind::unauthorized);
    // 180 s plus the 300 s wait: nothing at 479.9 s, a second call at 480 s.
    StartedTask<> early = tickAt(479.9);
    EXPECT_EQ(service.calls.size(), 1u);
    StartedTask<> due = tickAt(480);
    EXPECT_EQ(service.calls.size(), 2u);
}

// The stored retry goes out once its wait is over although neither 300 s nor
// 6000 characters are reached.
TEST_F(MeetingSummaryCoordinatorTest, ARetryWaitsOutItsBackoffButNoThreshold)
{
    begin();
    accept(QStringLiteral("m"), chars(500));
    StartedTask<> first = tickAt(180);
    service.answerLast();
    accept(QStringLiteral("b"), chars(3000));
    accept(QStringLiteral("c"), chars(3000));
    StartedTask<> second = tickAt(200);
    const QString id = service.last().request.requestID;
    service.failLast(ErrorKind::network);
    // Withdrawing c trims the stored retry to b alone, 3000 characters and only 25 s after the
    // merge.
    StartedTask<> trim(coordinator.retract({QStringLiteral("c")}, 1));
    StartedTask<> early = tickAt(204.9);
    EXPECT_EQ(service.calls.size(), 2u);
    StartedTask<> due = tickAt(205);
    ASSERT_EQ(service.calls.size(), 3u);
    // The retry keeps its request id and carries the one segment left.
    EXPECT_EQ(service.last().request.requestID, id);
    EXPECT_EQ(service.last().request.segments.size(), 1);
    EXPECT_EQ(state(), CoordinatorState::active(1));
}

TEST_F(MeetingSummaryCoordinatorTest, AFailureDuringFinalisationIsNotRetriedByTick)
{
    begin();
    accept(QStringLiteral("a"), QStringLiteral("x"));
    // finalize sends at once, without reaching any tick threshold.
    StartedTask<> pass(coordinator.finalize({}, QStringLiteral("/records/a.md"), 1));
    service.failLast(ErrorKind::network);
    EXPECT_TRUE(pass.done());
    // Even 600 s later tick does not resend a failed final request; the state stays failed.
    StartedTask<> tick = tickAt(600);
    EXPECT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(state().kind, Kind::failed);
}

TEST_F(MeetingSummaryCoordinatorTest, MergedStaleAndIgnoredAnswers)
{
    begin();
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> tick = tickAt(180);
    // The call is running until the fake answers.
    EXPECT_TRUE(coordinator.snapshot().isRequestInFlight);
    service.answerLast();
    EXPECT_EQ(state(), CoordinatorState::active(1));
    EXPECT_EQ(document().processedThrough, QStringLiteral("a"));
    EXPECT_EQ(document().status, Status::active);
    // The saved document indexes the summarised segment.
    EXPECT_EQ(store.stored.back().sourceIndex.keys(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(coordinator.snapshot().pendingCount, 0);

    // Stale: the meeting was begun again while the answer was on its way.
    accept(QStringLiteral("b"), chars(6000));
    StartedTask<> second = tickAt(200);
    // Beginning generation 1 again while b's request runs makes its answer stale.
    begin();
    const size_t saves = store.saves.size();
    service.answerLast();
    // A stale answer is neither saved nor merged.
    EXPECT_EQ(store.saves.size(), saves);
    EXPECT_FALSE(document().processedThrough);
}

// The lost answer of a failed save: the service has completed that request
// id, so the retry must carry a new one.
TEST_F(MeetingSummaryCoordinatorTest, AFailedSaveOfAnAnswerRetriesUnderAFreshRequestID)
{
    begin();
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> tick = tickAt(180);
    const QString first = service.last().request.requestID;
    // The answer arrives but saving it fails.
    store.failNext = true;
    service.answerLast();
    EXPECT_EQ(state().kind, Kind::failed);
    EXPECT_TRUE(state().message.contains(QStringLiteral("disk full")));
    EXPECT_FALSE(document().processedThrough); // the answer was not taken over
    ASSERT_TRUE(coordinator.retryRequest());
    EXPECT_NE(coordinator.retryRequest()->requestID, first);
    // The retry keeps the lost answer's segments under a new id.
    EXPECT_EQ(coordinator.retryRequest()->segments, service.last().request.segments);

    // 5 s after the failure the retry is due.
    StartedTask<> retry = tickAt(185);
    EXPECT_NE(service.last().request.requestID, first);
    service.answerLast();
    EXPECT_EQ(state(), CoordinatorState::active(1));
}

TEST_F(MeetingSummaryCoordinatorTest, AnAlreadyCompletedRequestIsRebuiltFromThePendingSegments)
{
    for (const ErrorKind kind : {ErrorKind::requestAlreadyCompleted, ErrorKind::requestBodyMismatch}) {
        struct Sandbox : MeetingSummaryCoordinatorTest {
            void TestBody() override {}
        } t;
        t.begin();
        t.accept(QStringLiteral("a"), chars(500));
        StartedTask<> tick = t.tickAt(180);
        const QString first = t.service.last().request.requestID;
        t.service.failLast(kind);
        // These errors leave no stored retry; the request is rebuilt from what is pending.
        EXPECT_FALSE(t.coordinator.retryRequest());
        t.accept(QStringLiteral("b"), QStringLiteral("later"));
        StartedTask<> retry = t.tickAt(185); // no threshold: a retry is owed
        ASSERT_EQ(t.service.calls.size(), 2u);
        EXPECT_NE(t.service.last().request.requestID, first);
        // The rebuilt request carries a and the later b under a fresh id.
        EXPECT_EQ(t.service.last().request.segments.size(), 2);
        t.service.answerLast();
        EXPECT_EQ(t.coordinator.snapshot().pendingCount, 0);
    }
}

TEST_F(MeetingSummaryCoordinatorTest, TheSavedDocumentAfterAFailedIncrementalAndAFailedFinalRequest)
{
    begin();
    accept(QStringLiteral("a"), chars(500));
    accept(QStringLiteral("b"), QStringLiteral("two"));
    StartedTask<> tick = tickAt(180);
    service.failLast(ErrorKind::network);
    // The failed incremental request's document is saved as failed, not final, and indexes both
    // segments it carried.
    MeetingSummaryDocument saved = store.stored.back();
    EXPECT_EQ(saved.status, Status::failed);
    EXPECT_FALSE(saved.isFinal);
    EXPECT_EQ(saved.sourceIndex.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(coordinator.snapshot().lastError, QStringLiteral("network"));

    StartedTask<> pass(coordinator.finalize({}, QStringLiteral("/records/a.md"), 1));
    // A server failure with status 503 during finalisation.
    service.fail(service.calls.size() - 1, MeetingSummaryClientError::server(503));
    EXPECT_TRUE(pass.done());
    saved = store.stored.back();
    EXPECT_EQ(saved.status, Status::failed);
    // The final pass saves its failure with isFinal set.
    EXPECT_TRUE(saved.isFinal);
    EXPECT_EQ(state(), CoordinatorState::failed(1, QStringLiteral("server(503)")));
}

// ---------------------------------------------------------- parked meetings

TEST_F(MeetingSummaryCoordinatorTest, AParkedMeetingsFailureIsSavedAndLogged)
{
    QStringList logged;
    // A capture-less lambda is needed to convert to QtMessageHandler, so the list is reached
    // through a static pointer.
    static QStringList* sink = nullptr;
    sink = &logged;
    // Only messages of the summaries logging category are collected.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QLatin1String(context.category) == QLatin1String("vantorel.summaries"))
            sink->append(text);
    });
    begin(1);
    accept(QStringLiteral("a"), chars(500));
    accept(QStringLiteral("secret"), QStringLiteral("机密内容"));
    StartedTask<> tick = tickAt(180);
    begin(2, kRecord2, QStringLiteral("/records/b.md"));
    // The next save, the parked meeting's failure record, fails.
    store.failNext = true;
    service.failLast(ErrorKind::network);
    // The previous handler is restored before the checks.
    qInstallMessageHandler(previous);

    // Even a failed save removes the parked entry, and the active meeting gets no error.
    EXPECT_FALSE(coordinator.hasParkedWork(1));
    EXPECT_EQ(store.saves.back()->document.status, Status::failed);
    EXPECT_TRUE(store.saves.back()->document.sourceIndex.contains(QStringLiteral("secret")));
    EXPECT_EQ(state(), CoordinatorState::active(2));
    EXPECT_FALSE(coordinator.snapshot().lastError);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("3f2c9a1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f")));
    EXPECT_TRUE(logged[0].contains(QStringLiteral("disk full")));
    // The log names the record and the save failure but not caption text.
    EXPECT_FALSE(logged[0].contains(QStringLiteral("机密")));
}

// Segments that reach a parked meeting while its answer is being saved are
// kept: the entry is read again after the save.
TEST_F(MeetingSummaryCoordinatorTest, AParkedAnswerKeepsSegmentsAddedDuringItsSave)
{
    begin(1);
    accept(QStringLiteral("a"), chars(500));
    StartedTask<> tick = tickAt(180);
    begin(2, kRecord2, QStringLiteral("/records/b.md"));
    // The parked answer's save is held, so it has not ended yet.
    store.hold = true;
    service.answerLast();
    ASSERT_FALSE(store.saves.back()->done);
    // The final pass for generation 1 arrives with a late segment while that save is held.
    StartedTask<> pass(coordinator.finalize({segment(QStringLiteral("late"), 200, QStringLiteral("迟到的字幕"))},
                                            QStringLiteral("/records/a.md"), 1));
    store.hold = false;
    // Releasing lets the save end; the final pass then sends the late segment.
    store.releaseAll();
    ASSERT_TRUE(coordinator.hasParkedWork(1));
    // Still parked and finalizing, not final, while the final request runs.
    EXPECT_EQ(coordinator.parkedWork(1)->document.status, Status::finalizing);
    EXPECT_FALSE(coordinator.parkedWork(1)->document.isFinal);
    // The final pass goes on with the late segment.
    ASSERT_EQ(service.last().request.segments.size(), 1);
    EXPECT_EQ(service.last().request.segments[0].id, QStringLiteral("late"));
    EXPECT_TRUE(service.last().request.final);
    service.answerLast();
    EXPECT_TRUE(pass.done());
    EXPECT_FALSE(coordinator.hasParkedWork(1));
    // The final answer finishes the meeting and indexes the late segment.
    EXPECT_EQ(store.stored.back().status, Status::finished);
    EXPECT_TRUE(store.stored.back().sourceIndex.contains(QStringLiteral("late")));
}

} // namespace
