/*
 * Checks LocalTranslator, which hands each request to a connected worker as a Job and suspends the
 * caller until deliver answers that job id or the fake clock passes the time-out. The run
 * coroutine stores the awaited result in an Outcome, so a test can see whether the caller has
 * resumed. With no worker, while unavailable, or once the translator is destroyed, callers resume
 * with no result.
 */
#include "pipeline/translation/LocalTranslator.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// finished tells a caller that is still suspended apart from one that resumed with nullopt.
struct Outcome {
    bool finished = false;
    std::optional<QString> result;
};

QCoro::Task<> run(LocalTranslator& translator, QString text, double timeout, Outcome& out)
{
    out.result = co_await translator.translate(std::move(text), timeout);
    out.finished = true;
}

// A translator with a worker connected that records the jobs and answers only
// when the test says so.
class ConnectedLocalTranslator : public ::testing::Test {
protected:
    ConnectedLocalTranslator()
    {
        // The worker only stores jobs, so nothing is answered until a test calls deliver with a
        // stored id.
        translator.connectWorker([this](const LocalTranslator::Job& job) { jobs.push_back(job); });
    }
    FakeClock clock;
    // Declared after clock, so the clock is constructed before the translator that is built from
    // it.
    LocalTranslator translator{clock};
    std::vector<LocalTranslator::Job> jobs;
};

} // namespace

TEST(LocalTranslator, WithoutAWorkerAnswersNothingAtOnce)
{
    Outcome shared;
    auto first = run(LocalTranslator::shared(), u"hello"_s, 3, shared);
    EXPECT_TRUE(shared.finished);
    EXPECT_FALSE(shared.result);

    FakeClock clock;
    LocalTranslator fresh(clock);
    Outcome out;
    auto second = run(fresh, u"hello"_s, 3, out);
    EXPECT_TRUE(out.finished);
    EXPECT_FALSE(out.result);
    // No time-out was scheduled on the clock for a request that could not be handed out.
    EXPECT_EQ(clock.sleepers(), 0);
}

TEST_F(ConnectedLocalTranslator, TimesOutAndDropsALateAnswer)
{
    Outcome out;
    auto task = run(translator, u"hello"_s, 3, out);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].text, u"hello"_s);
    // The time-out fires at exactly 3 s and not before.
    clock.advance(2.999);
    EXPECT_FALSE(out.finished);
    clock.advance(0.001);
    EXPECT_TRUE(out.finished);
    EXPECT_FALSE(out.result);

    translator.deliver(jobs[0].id, u"你好"_s); // too late: nobody is waiting
    EXPECT_FALSE(out.result);
}

TEST_F(ConnectedLocalTranslator, FirstAnswerWinsOverTheTimeout)
{
    Outcome out;
    auto task = run(translator, u"yes"_s, 3, out);
    translator.deliver(jobs.at(0).id, u"是"_s);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.result, u"是"_s);
    clock.advance(5); // the time-out finds nobody waiting
    EXPECT_EQ(out.result, u"是"_s);

    translator.unavailable = true;
    Outcome refused;
    auto second = run(translator, u"yes"_s, 3, refused);
    EXPECT_TRUE(refused.finished);
    // An unavailable translator finishes the caller without handing a job to the worker.
    EXPECT_EQ(jobs.size(), 1u);
}

TEST(LocalTranslator, DestroyingTheTranslatorReleasesWaitingCallers)
{
    FakeClock clock;
    auto translator = std::make_unique<LocalTranslator>(clock);
    translator->connectWorker([](const LocalTranslator::Job&) {});
    Outcome out;
    auto task = run(*translator, u"hello"_s, 3, out);
    // Destroying the owner resumes the pending caller with nullopt.
    translator.reset();
    EXPECT_TRUE(out.finished);
    EXPECT_FALSE(out.result);
    clock.advance(3); // the pending time-out must not touch the destroyed translator
}
