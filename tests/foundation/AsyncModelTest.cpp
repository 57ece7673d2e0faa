// Main-thread work that awaits a timer, a network reply and a worker's result,
// and re-checks its owner's generation after every wait.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "foundation/WorkerJob.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopedPointer>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Runs `f` on the main thread and waits for it; for hooks that fire on a
// worker's thread while the main thread awaits.
void onMainThread(const std::function<void()>& f)
{
    // BlockingQueuedConnection waits for the main thread, so this must be called only from another
    // thread; from the main thread it would deadlock.
    QMetaObject::invokeMethod(QCoreApplication::instance(), f, Qt::BlockingQueuedConnection);
}

void await(QCoro::Task<> task)
{
    // waitFor runs an event loop until the task ends, so timers, queued replies and worker results
    // can all arrive.
    QCoro::waitFor(std::move(task));
}

// An owner shaped like the session object: start() begins a new generation
// and holds the work; stop() only advances the generation.
class Owner {
public:
    Owner(Clock& clock, QNetworkAccessManager& network, QUrl url)
        : m_clock(clock)
        , m_network(network)
        , m_url(std::move(url))
    {
    }

    void start()
    {
        const Generation::Ticket ticket = m_generation.advance();
        // The ticket's value becomes the handle's owner id, so only this run can release it; a
        // release by an older run is refused.
        work.hold(ticket.value(), run(ticket));
    }
    // Advancing makes every running ticket stale, but leaves work held under the old id.
    void stop() { m_generation.advance(); }

    OwnedTask work;
    QStringList steps;        // what was applied, in order
    // Runs on the worker; it counts space-separated pieces, so "one two three" gives 3. The
    // stale-worker case replaces it to act during the worker step.
    std::function<int(QByteArray)> count = [](const QByteArray& body) { return int(body.split(' ').size()); };
    // -1 means no worker result was applied.
    int words = -1;
    int requests = 0;

private:
    QCoro::Task<> run(Generation::Ticket ticket)
    {
        co_await m_clock.sleepFor(600ms);
        // After each wait the ticket is checked, so a run that went stale, or whose owner was
        // destroyed, returns before touching members.
        if (!ticket)
            co_return;
        steps << QStringLiteral("timer");

        QNetworkRequest request(m_url);
        ++requests;
        // QScopedPointerDeleteLater frees the reply with deleteLater when the frame unwinds, stale
        // returns included.
        QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.get(request));
        co_await reply.get();
        if (!ticket)
            co_return;
        const QByteArray body = reply->readAll();
        steps << QStringLiteral("reply");

        // The job captures copies of count and body, not this.
        auto job = [count = count, body] { return count(body); };
        const int n = co_await runOnWorker(std::move(job));
        if (!ticket)
            co_return;
        words = n;
        steps << QStringLiteral("worker");
        // Only the current run gets here, and it releases its own id, which empties the handle.
        work.release(ticket.value());
    }

    Generation m_generation;
    Clock& m_clock;
    QNetworkAccessManager& m_network;
    const QUrl m_url;
};

// Replies that finish when the test says so.
class FakeReply final : public QNetworkReply {
public:
    FakeReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        // Opened read-only and unbuffered, so reads go straight to readData over the stored body.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void finish(const QByteArray& body)
    {
        m_body = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setFinished(true);
        // readyRead comes before finished, so code resuming on finished finds the whole body
        // readable.
        Q_EMIT readyRead();
        Q_EMIT finished();
    }
    // abort does nothing; a reply ends only through finish.
    void abort() override {}
    bool isSequential() const override { return true; }
    // The body's unread bytes plus anything QIODevice holds; for example, a 13-byte body with 5
    // bytes read reports 8.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Copies up to max bytes from the read position and returns 0 once the body is used up or
        // before finish sets it.
        const qint64 n = qMin(max, qint64(m_body.size()) - m_read);
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

class FakeNetwork final : public QNetworkAccessManager {
public:
    // QPointer entries turn null if a reply is deleted, and answer checks for that.
    std::vector<QPointer<FakeReply>> replies;

    // Finishes the newest reply once the event loop runs, as the wire would.
    // False when no request was made.
    [[nodiscard]] bool answer(const QByteArray& body)
    {
        // Also false when the newest reply has already been deleted.
        if (replies.empty() || !replies.back())
            return false;
        FakeReply* reply = replies.back();
        // Queued, so the reply finishes only when the event loop next runs, for example inside
        // await().
        QMetaObject::invokeMethod(reply, [reply, body] { reply->finish(body); }, Qt::QueuedConnection);
        return true;
    }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override
    {
        // Every request gets a FakeReply parented to the manager and recorded; the upload device
        // is ignored.
        auto* reply = new FakeReply(operation, request, this);
        replies.emplace_back(reply);
        return reply;
    }
};

class AsyncModelTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeNetwork network;
    // FakeNetwork answers every request itself, so nothing is sent to this host.
    const QUrl url{QStringLiteral("https://service.invalid/words")};
};

TEST_F(AsyncModelTest, CurrentWorkAppliesEveryResultAndReleasesItsHandle)
{
    Owner owner(clock, network, url);
    owner.start();
    EXPECT_TRUE(owner.work.isRunning());
    // 599 ms leaves the 600 ms timer pending; the last millisecond wakes it and the request goes
    // out.
    clock.advance(0.599);
    EXPECT_TRUE(owner.steps.isEmpty());
    clock.advance(0.001);
    // answer only queues the finish; await runs the loop that delivers it and then the worker
    // step.
    ASSERT_TRUE(network.answer("one two three"));
    await(owner.work.finished());
    EXPECT_EQ(owner.steps, (QStringList{"timer", "reply", "worker"}));
    EXPECT_EQ(owner.words, 3);
    // The run released its own id, so the handle is empty.
    EXPECT_FALSE(owner.work.owner().has_value());
    EXPECT_EQ(owner.requests, 1);
}

TEST_F(AsyncModelTest, WorkThatWentStaleDuringAWaitAppliesNothingAfterIt)
{
    enum class Stage { timer, reply, worker };
    struct Case {
        const char* name;
        Stage stage;
        QStringList applied;
        int requests;
    };
    // Each case stops the owner at a different wait. applied lists the steps done before that
    // wait, and requests shows whether the request went out.
    const std::vector<Case> cases = {
        {"stopped while the timer runs", Stage::timer, {}, 0},
        {"stopped while the reply is awaited", Stage::reply, {"timer"}, 1},
        {"stopped while the worker computes", Stage::worker, {"timer", "reply"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(clock, network, url);
        if (c.stage == Stage::worker) {
            // In the worker case the counter stops the owner on the main thread while the worker
            // runs, so the ticket is stale when the run resumes.
            owner.count = [&](const QByteArray& body) {
                onMainThread([&] { owner.stop(); });
                return int(body.size());
            };
        }
        owner.start();
        // Stopped before the timer fires: the run wakes stale and sends no request.
        if (c.stage == Stage::timer)
            owner.stop();
        clock.advance(0.6);
        if (c.stage == Stage::reply)
            owner.stop(); // the request is out, its reply not yet in
        // Answers only when a request exists; otherwise answer would return false.
        if (owner.requests == 1)
            ASSERT_TRUE(network.answer("one two three"));
        await(owner.work.finished());
        EXPECT_EQ(owner.steps, c.applied);
        EXPECT_EQ(owner.words, -1);
        EXPECT_EQ(owner.requests, c.requests);
        // A stale task leaves its handle alone; it has finished all the same.
        EXPECT_FALSE(owner.work.isRunning());
    }
}

TEST_F(AsyncModelTest, ARestartReplacesTheHandleAndOnlyTheNewestWorkApplies)
{
    Owner owner(clock, network, url);
    owner.start();
    clock.advance(0.3);
    // Second start at 300 ms takes generation 2 with its timer due at 900 ms; the first run's
    // timer is due at 600 ms.
    owner.start(); // the first run is still waiting on its timer
    EXPECT_EQ(owner.work.owner(), 2u);
    // At 600 ms run 1 wakes stale and leaves the handle with run 2.
    clock.advance(0.3); // the first run wakes, finds itself stale and returns
    EXPECT_TRUE(owner.steps.isEmpty());
    EXPECT_EQ(owner.work.owner(), 2u);
    // At 910 ms run 2's timer has fired, and its request is the only one sent.
    clock.advance(0.31);
    ASSERT_TRUE(network.answer("one two three"));
    await(owner.work.finished());
    EXPECT_EQ(owner.steps, (QStringList{"timer", "reply", "worker"}));
    EXPECT_EQ(owner.requests, 1);
    EXPECT_FALSE(owner.work.owner().has_value());
}

TEST_F(AsyncModelTest, WorkOutlivingItsOwnerFindsItselfStale)
{
    auto owner = std::make_unique<Owner>(clock, network, url);
    owner->start();
    // Taken before the reset, so the task's end can still be observed.
    QCoro::Task<> done = owner->work.finished();
    // Destroying the owner destroys its Generation, which makes the run's ticket stale.
    owner.reset();
    clock.advance(0.6); // resumes into a destroyed owner's coroutine: must touch nothing
    EXPECT_TRUE(done.isReady());
}

TEST(OwnedTask, OnlyTheOwnerOfTheHandleClearsIt)
{
    FakeClock clock;
    OwnedTask holder;
    std::vector<bool> released;
    // Records whether releasing with its own id succeeded.
    auto job = [&](quint64 owner, std::chrono::milliseconds d) -> QCoro::Task<> {
        co_await clock.sleepFor(d);
        released.push_back(holder.release(owner));
    };
    holder.hold(1, job(1, 100ms));
    // The second hold replaces owner 1. Job 1 ends at 100 ms and its release fails; job 2 ends at
    // 200 ms and clears the handle.
    holder.hold(2, job(2, 200ms));
    // Taken after the second hold, so it completes only when job 2 releases.
    QCoro::Task<> second = holder.finished();
    clock.advance(0.1);
    EXPECT_EQ(released, (std::vector<bool>{false}));
    EXPECT_EQ(holder.owner(), 2u);
    EXPECT_TRUE(holder.isRunning());
    EXPECT_FALSE(second.isReady());
    clock.advance(0.1);
    EXPECT_EQ(released, (std::vector<bool>{false, true}));
    EXPECT_FALSE(holder.owner().has_value());
    EXPECT_TRUE(second.isReady());
}

TEST(OwnedTask, WorkThatFinishedWithoutWaitingIsNotHeld)
{
    OwnedTask holder;
    // The coroutine completes during hold, so nothing is held and finished() is already ready.
    holder.hold(7, []() -> QCoro::Task<> { co_return; }());
    EXPECT_FALSE(holder.owner().has_value());
    EXPECT_TRUE(holder.finished().isReady());
}

TEST(Generation, TicketsGoStaleWhenTheGenerationAdvancesOrEnds)
{
    auto generation = std::make_unique<Generation>();
    const Generation::Ticket first = generation->ticket();
    EXPECT_TRUE(first);
    // advance issues the next value and makes older tickets stale; destroying the Generation makes
    // every ticket stale, and a default ticket is never valid.
    const Generation::Ticket second = generation->advance();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(second.value(), first.value() + 1);
    EXPECT_TRUE(generation->isCurrent(second.value()));
    generation.reset();
    EXPECT_FALSE(second);
    EXPECT_FALSE(Generation::Ticket());
}

TEST(RunOnWorker, ComputesOffTheMainThreadAndResumesOnIt)
{
    QThread* const mainThread = QThread::currentThread();
    QThread* jobThread = nullptr;
    QThread* resumedOn = nullptr;
    int result = 0;
    auto task = [&]() -> QCoro::Task<> {
        // The job runs on another thread, and the awaiting coroutine resumes on the main thread.
        result = co_await runOnWorker([&] {
            jobThread = QThread::currentThread();
            return 6 * 7;
        });
        resumedOn = QThread::currentThread();
    };
    await(task());
    EXPECT_EQ(result, 42);
    EXPECT_NE(jobThread, mainThread);
    EXPECT_EQ(resumedOn, mainThread);
}

TEST(RunOnWorker, AJobsExceptionReachesTheAwaiter)
{
    std::string caught;
    bool ranVoidJob = false;
    auto task = [&]() -> QCoro::Task<> {
        // A void job works too; an exception thrown in a job is rethrown at the co_await.
        co_await runOnWorker([&] { ranVoidJob = true; });
        try {
            co_await runOnWorker([]() -> int { throw std::runtime_error("archive is damaged"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    await(task());
    EXPECT_TRUE(ranVoidJob);
    EXPECT_EQ(caught, "archive is damaged");
}

} // namespace
