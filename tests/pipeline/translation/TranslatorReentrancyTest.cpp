// A translator's owner may stop the session, sign out or drop the translator
// from inside any of its callbacks. The translator must not touch itself or a
// request of its own after such a callback, and must call nothing more.
// (Built with -fsanitize=address these cases find any use after free.)
#include "pipeline/translation/Translator.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/StubServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

using Script = StubServer::Script;
using Gate = StubServer::Gate;

// Upper bound on each real wait; replies come from the local stub, so these waits keep pumping the
// event loop.
constexpr int kWaitMs = 10000;

enum class Callback { delta, done, failure, status };

// Gives the prefix each recorded event starts with; the final check compares it with the last
// event.
const char* callbackName(Callback c)
{
    switch (c) {
    case Callback::delta:
        return "delta";
    case Callback::done:
        return "done";
    case Callback::failure:
        return "failure";
    case Callback::status:
        return "status";
    }
    return "";
}

// Passed to a row's prepare and drive steps so they can script the server, move the fake clock or
// change the translator under test.
struct Rig {
    StubServer& stub;
    FakeClock& clock;
    Translator& translator;
    QString path; // the path of a translation request in this mode
};

struct ReentrancyRow {
    const char* name;
    // true sends to chatCompletionsURL with useProxy off, false sends to the service through
    // proxyURL; it also picks Rig::path.
    bool direct;
    // Scripts the answer (and may change the translator before the chunk starts).
    std::function<void(Rig&)> prepare;
    // Drives the request on after it started (a cancellation, the clock); may be empty.
    std::function<void(Rig&)> drive;
    // The first callback of this kind resets the translator, and any callback after that is an
    // error.
    Callback destroyIn;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const ReentrancyRow& row, std::ostream* os)
{
    *os << row.name;
}

class TranslatorReentrancyTest : public ::testing::TestWithParam<ReentrancyRow> {
protected:
    void TearDown() override
    {
        // session() is reached through the class rather than the instance, so this also runs when
        // a row has reset the translator.
        Translator::session()->clearConnectionCache();
    }

    StubServer stub;
    FakeClock clock;
    // Held by pointer so the record lambda can destroy it from inside a callback.
    std::unique_ptr<Translator> translator = std::make_unique<Translator>(clock);
    // Every callback appends "kind: text", which feeds the failure messages and the final order
    // check.
    QStringList events;
};

TEST_P(TranslatorReentrancyTest, DestroyingTheTranslatorInACallbackEndsEverythingQuietly)
{
    const ReentrancyRow& row = GetParam();
    translator->proxyURL = stub.baseUrl();
    translator->chatCompletionsURL = stub.baseUrl();
    translator->sessionToken = QStringLiteral("tok");
    translator->setKeySource([] { return QStringLiteral("sk-test"); });
    translator->useProxy = !row.direct;
    Rig setup{stub, clock, *translator, row.direct ? QStringLiteral("/v1/chat/completions") : QStringLiteral("/translate")};

    bool destroyed = false;
    // Flags any callback after destruction and destroys only once, on the first callback of the
    // row's kind.
    const auto record = [this, &destroyed, &row](Callback kind, const QString& text) {
        EXPECT_FALSE(destroyed) << "a callback after the translator was destroyed: " << callbackName(kind);
        events << QString::fromLatin1(callbackName(kind)) + QStringLiteral(": ") + text;
        if (kind == row.destroyIn && !destroyed) {
            destroyed = true;
            translator.reset();
        }
    };
    translator->onFailure = [record](const TranslateFailure& f) { record(Callback::failure, f.describe()); };
    translator->onStatus = [record](const QString& text) { record(Callback::status, text); };

    // prepare runs before translate, so a cleared token, an empty key or an unreachable URL is
    // already in place when the request starts.
    row.prepare(setup);
    translator->translate(
        QUuid::createUuid(), QStringLiteral("Some words"), {},
        [record](const QString& text) { record(Callback::delta, text); },
        [record](const std::optional<QString>& result) { record(Callback::done, result.value_or("nothing")); });
    if (row.drive)
        row.drive(setup);

    // qWaitFor keeps processing events, so network replies and fake-clock callbacks can reach the
    // destroying callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed; }, kWaitMs)) << qPrintable(events.join(" | "));
    // Let every queued call and deferred deletion run.
    for (int i = 0; i < 3; ++i) {
        // processEvents does not run deferred deletions outside an event loop, hence the explicit
        // sendPostedEvents; three rounds let work queued in one round run in the next.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Nothing may follow the destroying callback, so it must be the last event recorded.
    EXPECT_TRUE(events.last().startsWith(QString::fromLatin1(callbackName(row.destroyIn))))
        << qPrintable(events.join(" | "));
}

// The key is read on a worker thread; the translator may go meanwhile.
TEST(TranslatorLifetime, DestroyedWhileTheKeyIsReadSendsNothingAndCallsNothing)
{
    StubServer stub;
    FakeClock clock;
    auto translator = std::make_unique<Translator>(clock);
    translator->useProxy = false;
    translator->chatCompletionsURL = stub.baseUrl();
    // The key source blocks on this promise; the shared pointers keep the promise and the state
    // alive after the translator is gone.
    auto release = std::make_shared<std::promise<void>>();
    auto state = std::make_shared<std::atomic<int>>(0); // 1: reading, 2: returned
    translator->setKeySource([future = release->get_future().share(), state] {
        *state = 1;
        future.wait();
        *state = 2;
        return QStringLiteral("sk-late");
    });
    int calls = 0;
    translator->onFailure = [&](const TranslateFailure&) { ++calls; };
    translator->onStatus = [&](const QString&) { ++calls; };
    translator->translate(
        QUuid::createUuid(), QStringLiteral("hello"), {}, [&](const QString&) { ++calls; },
        [&](const std::optional<QString>&) { ++calls; });
    translator->warmup();
    // Waits until the key is being read, then destroys the translator while the read is still
    // blocked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->load() == 1; }, kWaitMs));

    translator.reset();
    release->set_value();
    // Waiting for state 2 makes sure the key source has returned before the checks run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->load() == 2; }, kWaitMs));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The late key led to no callback and no request to the stub.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(stub.requests().empty());
}

// Signing out from inside a failure: the token goes and every chunk is
// cancelled at once; each still ends exactly once and nothing more is sent.
TEST(TranslatorLifetime, SigningOutInsideAFailureEndsEveryChunkOnce)
{
    StubServer stub;
    FakeClock clock;
    Translator translator(clock);
    translator.proxyURL = stub.baseUrl();
    translator.sessionToken = QStringLiteral("tok");
    auto gate = std::make_shared<Gate>();
    // The first request streams one chunk and then holds on the gate; the request whose body
    // contains "refused" gets a 401.
    stub.stream("POST", "/translate", [=](const StubServer::Request& r) {
        if (r.body.contains("refused"))
            return Script().status(401).raw(R"({"error":"unauthorized"})");
        return Script().event(StubServer::chatChunk("s")).waitFor(gate).done();
    });
    QStringList events;
    // On an unauthorized failure, signing out inside the callback clears the token and cancels
    // every running chunk, including the streaming one.
    translator.onFailure = [&](const TranslateFailure& f) {
        events << f.describe();
        if (f.kind == TranslateFailure::Kind::unauthorized) {
            translator.sessionToken.clear();
            translator.cancelAll();
        }
    };
    int done = 0;
    const auto start = [&](const QString& chunk, const std::function<void()>& whenDelta) {
        translator.translate(
            QUuid::createUuid(), chunk, {}, [whenDelta](const QString&) { whenDelta(); },
            [&, chunk](const std::optional<QString>& result) {
                ++done;
                events << chunk + QStringLiteral(": ") + result.value_or(QStringLiteral("nothing"));
            });
    };
    bool streaming = false;
    start(QStringLiteral("streaming"), [&] { streaming = true; });
    // The streaming chunk is in flight before the refused one starts, so cancelAll has two chunks
    // to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return streaming; }, kWaitMs));
    start(QStringLiteral("refused"), [] {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 2; }, kWaitMs)) << qPrintable(events.join(" | "));
    // The failure comes first, then the refused chunk ends, then the cancelled streaming chunk;
    // both end with no result.
    EXPECT_EQ(events, (QStringList{"unauthorized", "refused: nothing", "streaming: nothing"}));
    EXPECT_EQ(translator.runningGroups(), 0);
    EXPECT_EQ(translator.runningParts(), 0);
    // Opening the gate lets the stub finish; the request count shows that nothing further was sent
    // after signing out.
    gate->open();
    EXPECT_EQ(stub.requests("/translate").size(), 2u);
    Translator::session()->clearConnectionCache();
}

// Returns a prepare step that scripts the answer on the rig's path, so one step serves both modes.
std::function<void(Rig&)> answers(Script script, int status = 200)
{
    return [=](Rig& s) { s.stub.stream("POST", s.path, script, status); };
}

std::function<void(Rig&)> error(int status)
{
    return [=](Rig& s) { s.stub.respondError("POST", s.path, status, {{"error", "x"}}); };
}

const Script kAnswer = StubServer::chatAnswer({"a", "b"});
const Script kIncomplete = Script().event(StubServer::chatChunk("a", "length")).done();
// About 11 MB of server-sent-event comment lines, none of which carries data.
const Script kTooLong = Script().repeat(": padding\n", 1100 * 1024).done();

void unreachable(Rig& s)
{
    // Listens on a free local port only to learn its number; the probe closes when this function
    // returns, so connections to that port find nobody listening.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    s.translator.proxyURL = s.translator.chatCompletionsURL =
        QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

void silent(Rig& s)
{
    auto never = std::make_shared<Gate>();
    // One chunk arrives, then the stream waits on a gate that is never opened.
    s.stub.stream("POST", s.path, Script().event(StubServer::chatChunk("a")).waitFor(never));
}

void timeOut(Rig& s)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.stub.requests(s.path).empty(); }, kWaitMs));
    // Moves the fake clock 16 s, but only after the request has reached the stub.
    s.clock.advance(16.0);
}

void held(Rig& s)
{
    auto gate = std::make_shared<Gate>(); // opened by the server's end
    // The reply headers are held back, so the request is still open when cancelWhileHeld cancels
    // it.
    s.stub.stream("POST", s.path, StubServer::chatAnswer({"x"}).holdHeadersUntil(gate));
}

void cancelWhileHeld(Rig& s)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.stub.requests(s.path).empty(); }, kWaitMs));
    s.translator.cancelAll();
}

std::vector<ReentrancyRow> rows()
{
    std::vector<ReentrancyRow> all;
    // Each scenario is added once per mode, with its name prefixed by service_ or direct_.
    for (const bool direct : {false, true}) {
        const auto add = [&](const char* name, std::function<void(Rig&)> prepare, std::function<void(Rig&)> drive,
                             Callback in) {
            static std::vector<std::string> names; // the row names must outlive the table
            names.push_back(std::string(direct ? "direct_" : "service_") + name);
            all.push_back({names.back().c_str(), direct, std::move(prepare), std::move(drive), in});
        };
        add("deltaOfAnAnswer", answers(kAnswer), {}, Callback::delta);
        add("doneOfAnAnswer", answers(kAnswer), {}, Callback::done);
        // The same failing scripts serve two rows each: one destroys the translator in onFailure,
        // the other in onStatus.
        for (const Callback in : {Callback::failure, Callback::status}) {
            const bool failure = in == Callback::failure;
            add(failure ? "failureOf401" : "statusOf401", error(401), {}, in);
            add(failure ? "failureOf500" : "statusOf500", error(500), {}, in);
            add(failure ? "failureOfTooLongAnswer" : "statusOfTooLongAnswer", answers(kTooLong), {}, in);
            add(failure ? "failureOfUnreachableServer" : "statusOfUnreachableServer", unreachable, {}, in);
            add(failure ? "failureOfTimeOut" : "statusOfTimeOut", silent, timeOut, in);
        }
        add("failureOfIncompleteAnswer", answers(kIncomplete), {}, Callback::failure);
        // A 500 ends the request, and this row destroys the translator in the done callback that
        // follows the failure.
        add("doneAfterAFailure", error(500), {}, Callback::done);
        add("failureOfCancellation", held, cancelWhileHeld, Callback::failure);
        add("doneOfCancellation", held, cancelWhileHeld, Callback::done);
    }
    // These rows apply to one mode only: the service with no session token, and direct mode with
    // an empty key.
    all.push_back({"service_failureWithoutToken", false,
                   [](Rig& s) { s.translator.sessionToken.clear(); }, {}, Callback::failure});
    all.push_back({"service_doneWithoutToken", false, [](Rig& s) { s.translator.sessionToken.clear(); }, {},
                   Callback::done});
    all.push_back({"direct_doneWithoutKey", true, [](Rig& s) { s.translator.setKeySource([] { return QString(); }); },
                   {}, Callback::done});
    return all;
}

// The name generator uses the row name, so each gtest case is named after its scenario.
INSTANTIATE_TEST_SUITE_P(Table, TranslatorReentrancyTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<ReentrancyRow>& info) { return std::string(info.param.name); });

} // namespace
