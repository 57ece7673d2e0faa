// The translator against the loopback stub server.
#include "pipeline/translation/Translator.h"
#include "pipeline/translation/exchange/DirectRequest.h"
#include "pipeline/text/TranslationText.h"
#include "platform/ServiceEndpoints.h"
#include "support/QtPrinters.h"
#include "support/FakeClock.h"
#include "support/StubServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using Script = StubServer::Script;
using Gate = StubServer::Gate;

// Ten seconds is the longest any wait in these tests spins the event loop for a callback, a delta
// or a request before giving up. Waits return as soon as their condition holds.
constexpr int kStreamWaitMs = 10000;
// Status text the translator reports when an answer ends without a proper finish. In the failure
// rows it appears both as a network failure's description and, for the long-response cases, as the
// separate status line.
const QString kIncompleteStatus = QStringLiteral("部分字幕未翻译完成，可重试");
const QString kUnreadable = QStringLiteral("翻译服务的回应无法读取，稍后自动重试");
const QString kTooLongStatus = QStringLiteral("翻译失败：服务器回应过长");
const QString kOverlongStatus = QStringLiteral("翻译失败：译文过长");
const QString kNoNetwork = QStringLiteral("无网络 · 字幕仅转写，恢复联网后自动继续翻译");

// Parses a recorded request body as a JSON object. A body that is not a JSON object yields an
// empty QJsonObject, so comparisons against it simply fail rather than throw.
QJsonObject json(const StubServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Builds `count` copies of `word` joined by single spaces, so the length is count × (word length +
// 1) − 1. For example, words(80) gives 80 × 5 − 1 = 399 characters, and words(60) gives 299.
QString words(int count, const QString& word = QStringLiteral("word"))
{
    return QStringList(count, word).join(QLatin1Char(' '));
}

// Collects what one translate call reported. deltas holds every cumulative partial text in order.
// completions counts how often the completion callback ran, which must end at exactly one.
// onMainThread stays true only if every callback ran on the application's main thread.
struct Call {
    QStringList deltas;
    int completions = 0;
    std::optional<QString> result;
    bool onMainThread = true;
};

// Fixture wiring a Translator to a loopback StubServer. Both status and failure callbacks append
// to `events`, and so do completions through start(). That gives each test one ordered log to
// compare against.
class TranslatorTest : public ::testing::Test {
protected:
    // Both the service URL and the direct chat-completions URL point at the stub, so either mode
    // reaches it. The service path is /translate and the direct path is /v1/chat/completions.
    void SetUp() override
    {
        translator.proxyURL = stub.baseUrl();
        translator.chatCompletionsURL = stub.baseUrl();
        translator.sessionToken = QStringLiteral("tok-123");
        // The default key source answers immediately. Tests about key reading replace it with
        // counting or blocking sources.
        translator.setKeySource([] { return QStringLiteral("sk-test"); });
        translator.onStatus = [this](const QString& text) { events << QStringLiteral("status: ") + text; };
        translator.onFailure = [this](const TranslateFailure& f) { events << QStringLiteral("failure: ") + f.describe(); };
    }

    // Starts a translation and returns its Call record. The Call is held by shared_ptr so the
    // callbacks can still write to it after this returns, since the callbacks may run long after
    // start() ends. Each call gets a fresh id unless a test passes one, as the cancel-by-id tests
    // do to group runs.
    std::shared_ptr<Call> start(const QString& chunk, const QString& previous = {}, QUuid id = QUuid::createUuid())
    {
        auto call = std::make_shared<Call>();
        QThread* main = QCoreApplication::instance()->thread();
        translator.translate(
            id, chunk, previous,
            [call, main](const QString& text) {
                call->deltas << text;
                // ANDing keeps a single off-main-thread callback visible even if later callbacks
                // come back on the main thread.
                call->onMainThread = call->onMainThread && QThread::currentThread() == main;
            },
            [this, call, main](const std::optional<QString>& result) {
                ++call->completions;
                call->result = result;
                call->onMainThread = call->onMainThread && QThread::currentThread() == main;
                // Completions are logged after any status and failure events, so "done: ..." is
                // always expected last in the event lists.
                events << (result ? QStringLiteral("done: ") + *result : QStringLiteral("done: nothing"));
            });
        return call;
    }

    // Spins the Qt event loop until the completion callback has run at least once, or the wait
    // limit passes. Returns whether it ran.
    static bool finished(const std::shared_ptr<Call>& call)
    {
        return QTest::qWaitFor([&] { return call->completions > 0; }, kStreamWaitMs);
    }

    // Starts a translation and waits for it to finish. On timeout it records a non-fatal failure
    // tagged with the chunk text and still returns the record, so the calling test continues and
    // its own expectations report the details.
    std::shared_ptr<Call> run(const QString& chunk, const QString& previous = {})
    {
        auto call = start(chunk, previous);
        EXPECT_TRUE(finished(call)) << qPrintable(chunk);
        return call;
    }

    // Waits until the stub has recorded at least `count` requests on `path`. This is used before
    // opening gates that only make sense once every request is in flight.
    bool received(const QString& path, size_t count)
    {
        return QTest::qWaitFor([&] { return stub.requests(path).size() >= count; }, kStreamWaitMs);
    }

    void TearDown() override
    {
        // Idle keep-alive connections would hold the stub's threads until they time out.
        Translator::session()->clearConnectionCache();
    }

    // Declaration order matters here. The clock is constructed before the translator, which keeps
    // a reference to it, and members are destroyed in reverse, so the translator goes before the
    // clock and the stub outlives both.
    StubServer stub;
    FakeClock clock;
    Translator translator{clock};
    QStringList events;
};

// The gate splits the answer. Two chunks arrive, the stream then stalls, and the deltas can be
// inspected while the response is still open.
TEST_F(TranslatorTest, StreamsCumulativeDeltasBeforeTheAnswerEnds)
{
    auto gate = std::make_shared<Gate>();
    stub.stream("POST", "/translate",
                Script()
                    .event(StubServer::chatChunk(QStringLiteral("你好")))
                    .event(StubServer::chatChunk(QStringLiteral("，")))
                    .waitFor(gate)
                    .event(StubServer::chatChunk(QStringLiteral("世界 "), QStringLiteral("stop")))
                    .done());

    auto call = start(QStringLiteral("Hello, world"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return call->deltas.size() == 2; }, kStreamWaitMs));
    // Deltas are cumulative, not incremental: each one is the whole text so far.
    EXPECT_EQ(call->deltas, (QStringList{"你好", "你好，"}));
    EXPECT_EQ(call->completions, 0); // the answer has not ended yet

    gate->open();
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->deltas.last(), QStringLiteral("你好，世界 ")); // deltas are untrimmed
    // The final result is the trimmed cumulative text, so the trailing space seen in the last
    // delta is gone.
    EXPECT_EQ(call->result, QStringLiteral("你好，世界"));
    EXPECT_EQ(events, QStringList{"done: 你好，世界"});
    EXPECT_TRUE(call->onMainThread);

    const auto requests = stub.requests("/translate");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer tok-123");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    // With no previous text and no glossary, the service body holds only the chunk and the default
    // target language. Absent fields are omitted rather than sent empty.
    EXPECT_EQ(json(requests[0]), (QJsonObject{{"chunk", "Hello, world"}, {"target", "Simplified Chinese"}}));
    // Both counters return to zero once the chunk completes, showing the translator keeps no
    // bookkeeping for finished work.
    EXPECT_EQ(translator.runningGroups(), 0);
    EXPECT_EQ(translator.runningParts(), 0);
}

TEST_F(TranslatorTest, SendsALongChunkAsPartsOneAfterAnother)
{
    auto firstPartGate = std::make_shared<Gate>();
    // The handler is invoked per request from the stub's side, so the request counter is an atomic
    // shared by copy into the lambda.
    auto counter = std::make_shared<std::atomic<int>>(0);
    stub.stream("POST", "/translate", [=](const StubServer::Request&) {
        const int n = ++*counter;
        Script script;
        script.event(StubServer::chatChunk(QStringLiteral("P")));
        // Only the first part's answer stalls on the gate. Later parts answer at once, with their
        // request number as the final chunk.
        if (n == 1)
            script.waitFor(firstPartGate);
        return script.event(StubServer::chatChunk(QString::number(n), QStringLiteral("stop"))).done();
    });

    const QString chunk = words(80); // 399 characters: pieces of 160, 160 and 79
    const QStringList parts = TranslationText::parts(chunk);
    ASSERT_EQ(parts.size(), 3);

    auto call = start(chunk, QStringLiteral("before"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !call->deltas.isEmpty(); }, kStreamWaitMs));
    // Exactly one request while the first part is stalled shows the parts are sent sequentially,
    // not in parallel.
    EXPECT_EQ(stub.requests("/translate").size(), 1u); // the second part waits for the first
    firstPartGate->open();
    ASSERT_TRUE(finished(call));

    // The parts' translations are joined with a single space, and each part's own deltas are
    // appended to the finished text before it. For example, after part 1 ends as "P1", part 2's
    // first delta "P" shows as "P1 P".
    EXPECT_EQ(call->deltas, (QStringList{"P", "P1", "P1 P", "P1 P2", "P1 P2 P", "P1 P2 P3"}));
    EXPECT_EQ(call->result, QStringLiteral("P1 P2 P3"));
    const auto requests = stub.requests("/translate");
    ASSERT_EQ(requests.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(json(requests[i]).value("chunk").toString(), parts[i]);
    // The caller's previous text goes only with the first part. Each later part is sent the source
    // text of the part before it as its context.
    EXPECT_EQ(json(requests[0]).value("previous").toString(), "before");
    EXPECT_EQ(json(requests[1]).value("previous").toString(), parts[0]);
    EXPECT_EQ(json(requests[2]).value("previous").toString(), parts[1]);
}

TEST_F(TranslatorTest, AnIncompleteLaterPartFailsTheWholeChunk)
{
    // words(40) is 199 characters, which splits into more than one part. The first request is
    // answered fully and the second ends with finish reason "length".
    auto counter = std::make_shared<std::atomic<int>>(0);
    stub.stream("POST", "/translate", [=](const StubServer::Request&) {
        return ++*counter == 1 ? StubServer::chatAnswer({"first"})
                               : Script().event(StubServer::chatChunk("cut", "length")).done();
    });
    auto call = run(words(40));
    // The first part's text was already shown and the cut part's delta still appends to it. Even
    // so, the whole chunk completes with nothing and a single incomplete-network failure.
    EXPECT_EQ(call->deltas, (QStringList{"first", "first cut"}));
    EXPECT_EQ(events, (QStringList{"failure: network " + kIncompleteStatus, "done: nothing"}));
}

// A chunk's translation may not grow past the chunk's cap; the parts of a long
// chunk share it. The stream stops at the event that passes it, the failure
// is reported like any other, and the text shown so far is withdrawn.
TEST_F(TranslatorTest, ARunawayTranslationIsRefusedAndWithdrawnInBothModes)
{
    // Each refused event carries 1000 characters, which makes it easy to count how many fit under
    // a cap.
    const QString x1000(1000, QLatin1Char('x'));
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "service");
        events.clear();
        // The same scenario runs against both modes. Service mode goes to /translate and direct
        // mode to /v1/chat/completions.
        translator.useProxy = !direct;
        const QString path = direct ? QStringLiteral("/v1/chat/completions") : QStringLiteral("/translate");
        const QString chunk = words(60); // 299 characters in two parts: a cap of 2392
        // The cap is computed from the whole chunk's length, not per part. Here the first part's
        // 1500 characters use most of it.
        ASSERT_EQ(TranslationText::translationCap(chunk.size()), 2392);
        auto counter = std::make_shared<std::atomic<int>>(0);
        stub.stream("POST", path, [=](const StubServer::Request&) {
            if (++*counter == 1)
                return StubServer::chatAnswer({QString(1500, QLatin1Char('a'))});
            // 50 MB more than the 891 characters left to the second part.
            return Script().repeatEvent(StubServer::chatChunk(x1000), 50 * 1000 * 1000).done();
        });
        const auto call = run(chunk);
        EXPECT_EQ(call->result, std::nullopt);
        // The trailing empty delta is the withdrawal: shown text is replaced by an empty string
        // once the cap is passed.
        EXPECT_EQ(call->deltas, (QStringList{QString(1500, QLatin1Char('a')), QString()}));
        EXPECT_EQ(events, (QStringList{"failure: network " + kOverlongStatus, "status: " + kOverlongStatus,
                                       "done: nothing"}));
        // Exactly two requests means the oversized second part ends the chunk, with no retry and
        // no further parts.
        EXPECT_EQ(*counter, 2);
        EXPECT_EQ(translator.runningParts(), 0);
        // Dropping pooled connections between iterations keeps a half-read oversized stream from
        // the first mode from being reused by the next.
        Translator::session()->clearConnectionCache();
    }

    // One part alone gets the floor: two full events are shown, the third is refused.
    events.clear();
    translator.useProxy = true;
    stub.stream("POST", "/translate", Script().repeatEvent(StubServer::chatChunk(x1000), 5 * 1000 * 1000).done());
    // "Yes" is tiny, so its own cap would be small. The deltas show that a floor still lets 2000
    // characters through and refuses 3000.
    const auto call = run(QStringLiteral("Yes"));
    EXPECT_EQ(call->deltas, (QStringList{x1000, x1000 + x1000, QString()}));
    EXPECT_EQ(events, (QStringList{"failure: network " + kOverlongStatus, "status: " + kOverlongStatus,
                                   "done: nothing"}));
}

TEST_F(TranslatorTest, ShapesTheServiceRequest)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"好"}));
    // A trailing slash on the service base still reaches /translate, so the translator joins the
    // base and path without doubling the separator.
    translator.proxyURL = stub.baseUrl() + "/";
    QStringList glossary;
    for (int i = 0; i < 100; ++i)
        glossary << QStringLiteral("term%1").arg(i);
    // The glossary has 100 lines, and only the first 80 are expected in the request.
    translator.glossary = glossary.join('\n');
    translator.targetLanguage = QStringLiteral("Japanese");

    // Previous text of 80 words is passed through TranslationText::context before being sent, as
    // the expectation below checks.
    run(QStringLiteral("OK, ok ok."), words(80, QStringLiteral("prev")));
    // Whitespace-only previous text is sent as an empty string rather than omitted. Only a truly
    // absent previous text drops the field, as the third request shows.
    run(QStringLiteral("next"), QStringLiteral("   "));
    translator.glossary.clear();
    run(QStringLiteral("last"));

    const auto requests = stub.requests("/translate");
    ASSERT_EQ(requests.size(), 3u);
    const QJsonObject first = json(requests[0]);
    // The chunk "OK, ok ok." is sent normalised as a single lowercase word.
    EXPECT_EQ(first.value("chunk").toString(), "ok"); // an acknowledgement goes as its bare word
    EXPECT_EQ(first.value("target").toString(), "Japanese");
    EXPECT_EQ(first.value("previous").toString(), TranslationText::context(words(80, QStringLiteral("prev"))));
    EXPECT_EQ(first.value("glossary").toString(), QStringList(glossary.mid(0, 80)).join('\n'));
    EXPECT_EQ(json(requests[1]).value("previous"), QJsonValue(QString()));
    EXPECT_FALSE(json(requests[2]).contains("previous"));
    EXPECT_FALSE(json(requests[2]).contains("glossary"));
}

TEST_F(TranslatorTest, NothingToTranslateCompletesAtOnceWithoutARequest)
{
    // Input that is only whitespace completes synchronously inside translate(). The check on
    // completions needs no waiting, and no request is made.
    auto call = start(QStringLiteral(" \n\t "));
    EXPECT_EQ(call->completions, 1);
    EXPECT_EQ(call->result, std::nullopt);
    EXPECT_TRUE(events == QStringList{"done: nothing"});
    EXPECT_TRUE(stub.requests().empty());
}

// Every way a request can end badly, with the exact callbacks in order.
struct FailureRow {
    const char* name;
    bool direct;
    std::function<void(StubServer&, const QString& path)> answer;
    QStringList events;
};

// Lets googletest print a row by its name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const FailureRow& row, std::ostream* os)
{
    *os << row.name;
}

// The failure table reuses the full fixture, so every row gets the same stub, clock and event log.
class TranslatorFailureTest : public TranslatorTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(TranslatorFailureTest, ReportsInOrder)
{
    const FailureRow& row = GetParam();
    translator.useProxy = !row.direct;
    const QString path = row.direct ? QStringLiteral("/v1/chat/completions") : QStringLiteral("/translate");
    row.answer(stub, path);
    auto call = run(QStringLiteral("Some words"));
    // Each row's events are followed by exactly one "done: nothing". Failures complete the call
    // with no result, after every status and failure event.
    EXPECT_EQ(events, row.events + QStringList{"done: nothing"});
    EXPECT_EQ(call->completions, 1);
    EXPECT_EQ(translator.runningParts(), 0);
}

// Makes a row answer with a JSON error body and the given HTTP status. Rows pass their own body
// when the error code string matters, such as "rate_limited" or "unauthorized".
std::function<void(StubServer&, const QString&)> serverError(int status, QJsonObject body = {{"error", "x"}})
{
    return [=](StubServer& s, const QString& path) { s.respondError("POST", path, status, body); };
}

// Makes a row answer with a scripted streaming body under the given status. This lets a row send
// malformed, oversized or unfinished streams.
std::function<void(StubServer&, const QString&)> streams(Script script, int status = 200)
{
    return [=](StubServer& s, const QString& path) { s.stream("POST", path, script, status); };
}

// Event order differs by mode. Service-mode HTTP errors report the status before the failure,
// while direct-mode errors and every network failure report the failure first.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslatorFailureTest,
    ::testing::Values(
        FailureRow{"service401", false, serverError(401, {{"error", "unauthorized"}}),
                   {"status: 登录已过期，请重新登录", "failure: unauthorized"}},
        FailureRow{"service429RateLimited", false, serverError(429, {{"error", "rate_limited"}}),
                   {"status: 请求太频繁，稍等片刻", "failure: rateLimited"}},
        FailureRow{"service429Otherwise", false,
                   [](StubServer& s, const QString& path) { s.respond("POST", path, 429, "slow down", "text/plain"); },
                   {"status: 翻译服务暂时故障（429），稍后自动恢复", "failure: server 429"}},
        FailureRow{"service500", false, serverError(500), {"status: 翻译服务错误 500", "failure: server 500"}},
        FailureRow{"serviceRedirectNotFollowed", false, serverError(302), {"status: 翻译服务错误 302", "failure: server 302"}},
        FailureRow{"serviceErrorBodyOver1MiB", false,
                   streams(Script().repeat("\n", 2 * 1024 * 1024), 500),
                   {"failure: network " + kTooLongStatus, "status: " + kTooLongStatus}},
        FailureRow{"endsWithoutDone", false, streams(Script().event(StubServer::chatChunk("a", "stop"))),
                   {"failure: network " + kIncompleteStatus}},
        FailureRow{"finishReasonLength", false,
                   streams(Script().event(StubServer::chatChunk("a", "length")).done()),
                   {"failure: network " + kIncompleteStatus}},
        FailureRow{"htmlPageWithStatus200", false,
                   [](StubServer& s, const QString& path) {
                       // A 200 response whose body is an HTML page is not a stream the translator
                       // can parse, so it counts as an unreadable answer.
                       s.respond("POST", path, 200, "<html><body>Gateway login</body></html>", "text/html");
                   },
                   {"failure: network " + kUnreadable}},
        FailureRow{"garbageEvents", false, streams(Script().raw("data: <<<>>>\n\ndata: ???\n\n")),
                   {"failure: network " + kUnreadable}},
        FailureRow{"blankAnswer", false, streams(StubServer::chatAnswer({" ", "\n"})),
                   {"failure: network " + kIncompleteStatus}},
        FailureRow{"errorEvent", false,
                   streams(Script().event(R"({"error":{"message":"overloaded"}})")
                               .event(StubServer::chatChunk("a", "stop"))
                               .done()),
                   {"failure: network " + kIncompleteStatus}},
        FailureRow{"lineOver64KiB", false,
                   streams(Script().raw("data: ").repeat("x", 65 * 1024).raw("\n\n").done()),
                   {"failure: network " + kTooLongStatus, "status: " + kTooLongStatus}},
        FailureRow{"streamOver1MiB", false, streams(Script().repeat(": padding\n", 1100 * 1024).done()),
                   {"failure: network " + kTooLongStatus, "status: " + kTooLongStatus}},
        FailureRow{"direct401", true, serverError(401),
                   {"failure: unauthorized", "status: API key 无效或已吊销 · 打开设置检查"}},
        FailureRow{"direct429", true, serverError(429, {{"error", "rate_limited"}}),
                   {"failure: server 429", "status: 翻译服务暂时故障（429），稍后自动恢复"}},
        FailureRow{"direct503", true, serverError(503),
                   {"failure: server 503", "status: 翻译服务暂时故障（503），稍后自动恢复"}},
        FailureRow{"direct404", true, serverError(404), {"failure: server 404", "status: 翻译API错误 404"}},
        FailureRow{"directIncomplete", true, streams(Script().event(StubServer::chatChunk("a"))),
                   {"failure: network " + kIncompleteStatus}}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// The translator reads the service's error body a line at a time until it has passed 8192
// characters. The body is built so that the error code is readable only when the whole JSON object
// has been read.
TEST_F(TranslatorTest, ReadsTheServiceErrorBodyUpTo8192Characters)
{
    // One JSON object cut into lines; its error code is found only when every
    // line is read.
    const auto body = [](int length, const QList<int>& breaks) {
        // The error code sits in the first bytes. The padding and the closing quote and brace make
        // the body exactly `length` bytes before any newlines are inserted.
        const QByteArray head = R"({"error":"rate_limited","p":")";
        QByteArray text = head + QByteArray(length - head.size() - 2, 'x') + "\"}";
        // Newlines go in from the highest offset down, so each offset still refers to a position
        // in the original text. For example, breaks {5000, 10000} put one newline after byte 10000
        // and then one after byte 5000.
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
            text.insert(*it, '\n');
        return text;
    };
    const QString rateLimited = QStringLiteral("status: 请求太频繁，稍等片刻");
    const QString other = QStringLiteral("status: 翻译服务暂时故障（429），稍后自动恢复");
    const struct {
        int length;
        QList<int> breaks;
        QString status;
    } cases[] = {
        {10000, {}, rateLimited},          // one line crossing the limit is read whole
        {10100, {5000, 10000}, other},     // the third line is not read
        {8100, {5000, 8000}, rateLimited}, // within the limit
    };
    for (const auto& c : cases) {
        events.clear();
        // The error body is served as a raw script with status 429 and a JSON content type.
        stub.stream("POST", "/translate", Script().raw(body(c.length, c.breaks)), 429, "application/json");
        run(QStringLiteral("words"));
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.first(), c.status) << c.length;
    }
}

TEST_F(TranslatorTest, MissingCredentialsSendNothing)
{
    // With no session token, service mode fails as unauthorized without contacting the stub.
    translator.sessionToken.clear();
    run(QStringLiteral("hello"));
    EXPECT_EQ(events, (QStringList{"failure: unauthorized", "done: nothing"}));

    events.clear();
    translator.sessionToken = QStringLiteral("tok");
    // A non-loopback plain-http base is refused for the token in the same way as a missing token:
    // unauthorized, and no request.
    translator.proxyURL = QStringLiteral("http://203.0.113.7"); // never a token over plain http elsewhere
    run(QStringLiteral("hello"));
    EXPECT_EQ(events, (QStringList{"failure: unauthorized", "done: nothing"}));

    events.clear();
    translator.useProxy = false;
    // A key that is only whitespace counts as no key. Direct mode then completes with nothing and
    // reports no failure at all.
    translator.setKeySource([] { return QStringLiteral("  \n"); });
    run(QStringLiteral("hello"));
    EXPECT_EQ(events, QStringList{"done: nothing"});
    // None of the three runs reached the stub on any path.
    EXPECT_TRUE(stub.requests().empty());
}

// A refused test base leaves the translator no address: each chunk fails as
// a network failure, and neither the token nor the text goes anywhere.
TEST_F(TranslatorTest, ARefusedServiceBaseIsANetworkFailureAndSendsNothing)
{
    // The environment variable is set only around the call, so later tests read the normal base.
    // The expectation that follows shows this base is refused with an empty string.
    qputenv("VANTOREL_TEST_SERVICE_URL", "https://service.example.net");
    translator.proxyURL = ServiceEndpoints::serviceBaseUrl();
    qunsetenv("VANTOREL_TEST_SERVICE_URL");
    // An empty proxy URL is what the translator sees; the network failure below comes from that
    // empty address.
    ASSERT_EQ(translator.proxyURL, QString());
    run(QStringLiteral("hello"));
    EXPECT_EQ(events, (QStringList{"failure: network 服务器地址无效", "status: 服务器地址无效", "done: nothing"}));
    EXPECT_TRUE(stub.requests().empty());
}

TEST_F(TranslatorTest, ADroppedConnectionIsANetworkFailure)
{
    // The stub sends one chunk and then closes the connection without finishing the response.
    stub.stream("POST", "/translate", Script().event(StubServer::chatChunk("a")).cutOff());
    auto call = run(QStringLiteral("hello"));
    EXPECT_EQ(call->deltas, QStringList{"a"});
    // Depending on when the close is seen, Qt reports it as a lost connection or
    // as the end of the body; either way the chunk fails as a network failure.
    const QStringList lost{"failure: network " + kNoNetwork, "status: " + kNoNetwork, "done: nothing"};
    const QStringList ended{"failure: network " + kIncompleteStatus, "done: nothing"};
    // Either event list passes. A timing-dependent outcome would otherwise make this test flaky.
    EXPECT_TRUE(events == lost || events == ended) << qPrintable(events.join(" | "));
}

TEST_F(TranslatorTest, AnUnreachableServerIsANetworkErrorInBothModes)
{
    // Listening on an ephemeral port and then closing it yields a local port with, most likely,
    // nothing listening. Connections are refused rather than left hanging.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    translator.proxyURL = translator.chatCompletionsURL = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    for (const bool direct : {false, true}) {
        events.clear();
        translator.useProxy = !direct;
        run(QStringLiteral("hello"));
        ASSERT_EQ(events.size(), 3) << direct;
        // The network-error text includes Qt's own error string, so only its prefix is fixed.
        EXPECT_TRUE(events[0].startsWith("failure: network 网络错误：")) << qPrintable(events[0]);
        // The status line repeats the failure's message with the "failure: network " prefix
        // removed.
        EXPECT_EQ(events[1], "status: " + events[0].mid(QStringLiteral("failure: network ").size()));
    }
}

TEST_F(TranslatorTest, ASilentAnswerTimesOutOnTheInjectedClock)
{
    // The stub sends one chunk and then waits on a gate that is never opened, keeping the
    // connection open but silent.
    auto gate = std::make_shared<Gate>(); // never opened: the answer just stops
    stub.stream("POST", "/translate", Script().event(StubServer::chatChunk("半")).waitFor(gate));
    auto call = start(QStringLiteral("hello"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !call->deltas.isEmpty(); }, kStreamWaitMs));

    // The expectation right after advance(), with no event-loop wait, relies on the fake clock
    // firing the timeout inside advance(). 14.9 s of silence is still under the 15 s limit; 15.1 s
    // is over it.
    clock.advance(14.9);
    EXPECT_EQ(call->completions, 0);
    clock.advance(0.2);
    EXPECT_EQ(call->completions, 1);
    EXPECT_EQ(events, (QStringList{"failure: network 翻译请求超时", "status: 翻译请求超时", "done: nothing"}));
}

// Each gap between events is 10 s, under the 15 s silence limit. The total-duration limit of 30 s
// still ends the answer.
TEST_F(TranslatorTest, AStreamThatKeepsTalkingStillEndsAfter30Seconds)
{
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    auto never = std::make_shared<Gate>();
    stub.stream("POST", "/translate",
                Script()
                    .event(StubServer::chatChunk("a"))
                    .waitFor(first)
                    .event(StubServer::chatChunk("b"))
                    .waitFor(second)
                    .event(StubServer::chatChunk("c"))
                    .waitFor(never));
    auto call = start(QStringLiteral("hello"));
    const auto deltas = [&](qsizetype n) { return QTest::qWaitFor([&] { return call->deltas.size() == n; }, kStreamWaitMs); };
    ASSERT_TRUE(deltas(1));
    // Time is advanced before the gate opens, so the next event resets only the silence timer, not
    // the total.
    clock.advance(10.0);
    first->open();
    ASSERT_TRUE(deltas(2));
    clock.advance(10.0);
    second->open();
    ASSERT_TRUE(deltas(3));

    // 10 + 10 + 9.9 = 29.9 s since the start, so the answer is just under the total limit. The
    // next 0.2 s takes it to 30.1 s.
    clock.advance(9.9); // never silent for 15 s, but 29.9 s in all
    EXPECT_EQ(call->completions, 0);
    clock.advance(0.2);
    EXPECT_EQ(call->completions, 1);
    EXPECT_EQ(events, (QStringList{"failure: network 翻译请求超时", "status: 翻译请求超时", "done: nothing"}));
}

TEST_F(TranslatorTest, DirectModeDropsOptionalFieldsOneBadRequestAtATime)
{
    translator.useProxy = false;
    translator.model = QStringLiteral("test-model");
    // Every direct request is refused with 400, which drives the translator through its
    // field-dropping retries until nothing optional is left.
    stub.respondError("POST", "/v1/chat/completions", 400, {{"error", QJsonObject{{"message", "unsupported"}}}});

    run(QStringLiteral("Good morning"), QStringLiteral("earlier"));
    EXPECT_EQ(events, (QStringList{"failure: server 400", "status: 翻译API错误 400", "done: nothing"}));
    auto requests = stub.requests("/v1/chat/completions");
    // Four requests in total: the original, then one retry per optional field, each sent after
    // another 400. The fourth 400 has nothing left to drop and fails the chunk.
    ASSERT_EQ(requests.size(), 4u);
    const QStringList optional{"service_tier", "temperature", "reasoning_effort"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject body = json(requests[i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(body.contains(optional[k]), k >= i) << i << " " << qPrintable(optional[k]);
        // Message index 1 is the user message carrying the chunk, and it is unchanged across every
        // retry.
        EXPECT_EQ(body.value("messages").toArray().at(1).toObject().value("content").toString(), "Good morning");
    }
    const QJsonObject firstBody = json(requests[0]);
    EXPECT_EQ(firstBody.value("service_tier").toString(), "priority");
    EXPECT_EQ(firstBody.value("temperature").toDouble(), 0.2);
    EXPECT_EQ(firstBody.value("reasoning_effort").toString(), "none");
    EXPECT_EQ(firstBody.value("model").toString(), "test-model");
    EXPECT_EQ(firstBody.value("stream").toBool(), true);
    EXPECT_EQ(firstBody.value("max_completion_tokens").toInt(), 400);
    // Message index 0 is the system prompt, built from the target language, the glossary and the
    // previous text.
    EXPECT_EQ(firstBody.value("messages").toArray().at(0).toObject(),
              (QJsonObject{{"role", "system"}, {"content", DirectRequest::systemPrompt(translator.targetLanguage, translator.glossary, "earlier")}}));
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer sk-test");

    // Later requests keep the reduced body.
    events.clear();
    stub.clearRequests();
    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"早上", "好"}));
    auto call = run(QStringLiteral("Good morning"));
    EXPECT_EQ(call->result, QStringLiteral("早上好"));
    requests = stub.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    for (const QString& field : optional)
        EXPECT_FALSE(json(requests[0]).contains(field));
}

TEST_F(TranslatorTest, ALadderStepThatSucceedsEndsTheChunkOnce)
{
    translator.useProxy = false;
    auto counter = std::make_shared<std::atomic<int>>(0);
    stub.stream("POST", "/v1/chat/completions", [=](const StubServer::Request&) {
        // Only the first request fails, with 400 and an empty JSON object. The retry answers
        // normally.
        return ++*counter == 1 ? Script().status(400).raw("{}") : StubServer::chatAnswer({"翻译"});
    });
    auto call = run(QStringLiteral("x"));
    EXPECT_EQ(call->completions, 1);
    EXPECT_EQ(call->result, QStringLiteral("翻译"));
    // The failed first step produces no failure or status event. Only the single completion is
    // logged.
    EXPECT_EQ(events, QStringList{"done: 翻译"});
    EXPECT_EQ(stub.requests("/v1/chat/completions").size(), 2u);
    // One step was taken, so only the first field's flag was cleared. The other two flags stay
    // set.
    EXPECT_FALSE(translator.usePriority);
    EXPECT_TRUE(translator.useTemperature);
    EXPECT_TRUE(translator.useReasoningEffort);
}

// Requests that were all sent with "service_tier" and all refused with 400
// drop that one field; none of them takes a field another request dropped as
// its own.
TEST_F(TranslatorTest, ConcurrentBadRequestsDropOnlyAFieldTheyEachSent)
{
    translator.useProxy = false;
    auto allArrived = std::make_shared<Gate>();
    // Any request still carrying service_tier is refused with 400, but its headers are held back
    // until all three have arrived. The three refusals are therefore handled together.
    stub.stream("POST", "/v1/chat/completions", [=](const StubServer::Request& r) {
        const QJsonObject body = json(r);
        if (body.contains("service_tier"))
            return Script().status(400).raw("{}").holdHeadersUntil(allArrived);
        // Retries without service_tier are answered by echoing the user message, so each call's
        // result identifies its own chunk.
        return StubServer::chatAnswer({body.value("messages").toArray().at(1).toObject().value("content").toString()});
    });

    const QStringList chunks{"one", "two", "three"};
    QList<std::shared_ptr<Call>> calls;
    for (const QString& chunk : chunks)
        calls << start(chunk);
    // The gate is opened only after all three original requests are recorded, so each was built
    // with service_tier.
    ASSERT_TRUE(received("/v1/chat/completions", 3));
    allArrived->open();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(finished(calls[i]));
        EXPECT_EQ(calls[i]->result, chunks[i]);
    }

    EXPECT_FALSE(translator.usePriority);
    EXPECT_TRUE(translator.useTemperature);
    EXPECT_TRUE(translator.useReasoningEffort);
    const auto requests = stub.requests("/v1/chat/completions");
    // Three originals plus exactly one retry each. No chunk dropped a second field on account of
    // another chunk's refusal.
    ASSERT_EQ(requests.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        const QJsonObject body = json(requests[i]);
        EXPECT_FALSE(body.contains("service_tier")) << i;
        EXPECT_TRUE(body.contains("temperature")) << i;
        EXPECT_TRUE(body.contains("reasoning_effort")) << i;
    }
    // Every chunk recovered on its retry, so no failure was ever reported.
    EXPECT_EQ(events.filter("failure").size(), 0);
}

// The key is read on a worker thread, kept, and read again after the API
// refused it.
TEST_F(TranslatorTest, DirectModeReadsTheKeyOffTheMainThreadOnceAndAgainAfterA401)
{
    translator.useProxy = false;
    auto reads = std::make_shared<std::atomic<int>>(0);
    auto onMainThread = std::make_shared<std::atomic<bool>>(false);
    QThread* main = QCoreApplication::instance()->thread();
    // The key source records its own thread and numbers each read, so the header value shows which
    // read a request used.
    translator.setKeySource([=] {
        if (QThread::currentThread() == main)
            *onMainThread = true;
        return QStringLiteral("sk-%1").arg(++*reads);
    });

    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"好"}));
    run(QStringLiteral("one"));
    run(QStringLiteral("two"));
    // The 401 answer makes the translator discard the cached key. The following chunk reads a
    // fresh one, "sk-2".
    stub.respondError("POST", "/v1/chat/completions", 401, {{"error", "invalid_api_key"}});
    run(QStringLiteral("three"));
    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"好"}));
    EXPECT_EQ(run(QStringLiteral("four"))->result, QStringLiteral("好"));

    QStringList keys;
    for (const auto& r : stub.requests("/v1/chat/completions"))
        keys << r.headers.value("authorization");
    // The first three requests share the key from the first read. That includes the refused third
    // one, so only the 401 triggers a re-read.
    EXPECT_EQ(keys, (QStringList{"Bearer sk-1", "Bearer sk-1", "Bearer sk-1", "Bearer sk-2"}));
    // Two reads in total: the initial one and the one after the 401.
    EXPECT_EQ(reads->load(), 2);
    EXPECT_FALSE(onMainThread->load());
}

// A key read that does not return (a keyring waiting to be unlocked) holds no
// chunk for ever: it can be cancelled and ends at the usual time limit.
TEST_F(TranslatorTest, AChunkWaitingForItsKeyCanBeCancelledAndTimesOut)
{
    translator.useProxy = false;
    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"x"}));
    const struct {
        const char* name;
        // Each case ends the waiting chunk in its own way and lists the events expected from it.
        std::function<void()> end;
        QStringList events;
    } cases[] = {
        {"cancelled", [&] { translator.cancelAll(); }, {"failure: cancelled", "done: nothing"}},
        {"timedOut",
         [&] {
             // The events list stays empty at 14.9 s, proving a pending key read does not stop the
             // clock-driven timeout from being armed.
             clock.advance(14.9);
             EXPECT_TRUE(events.isEmpty());
             clock.advance(0.2);
         },
         {"failure: network 翻译请求超时", "status: 翻译请求超时", "done: nothing"}},
    };
    for (const auto& c : cases) {
        events.clear();
        stub.clearRequests();
        auto release = std::make_shared<std::promise<void>>();
        auto reading = std::make_shared<std::atomic<bool>>(false);
        // The key source blocks on a shared future until the test releases it, and raises
        // `reading` once the read has started.
        translator.setKeySource([future = release->get_future().share(), reading] {
            *reading = true;
            future.wait();
            return QStringLiteral("sk-late");
        });

        auto call = start(QStringLiteral("hello"));
        // Ending the chunk only after the read has begun means the cancel or timeout hits a chunk
        // stuck in the key read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading->load(); }, kStreamWaitMs)) << c.name;
        c.end();
        ASSERT_TRUE(finished(call)) << c.name;
        EXPECT_EQ(events, c.events) << c.name;

        // Releasing the promise lets the blocked key read return, so the worker is not left
        // waiting. The key it returns is the one used by the next chunk.
        release->set_value();
        // Once read, the key serves the next chunk; the ended one never went out.
        EXPECT_EQ(run(QStringLiteral("next"))->result, QStringLiteral("x")) << c.name;
        const auto requests = stub.requests("/v1/chat/completions");
        // One request, for "next" only. The chunk that ended during the key read was never sent,
        // even after its key arrived.
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(json(requests[0]).value("messages").toArray().at(1).toObject().value("content").toString(), "next");
        EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer sk-late");
    }
}

TEST_F(TranslatorTest, CancellingAnIdEndsEveryRunOfIt)
{
    auto gate = std::make_shared<Gate>();
    stub.stream("POST", "/translate", Script().event(StubServer::chatChunk("x")).waitFor(gate).done());
    const QUuid id = QUuid::createUuid();
    auto first = start(QStringLiteral("first"), {}, id);
    // A second start with the same id runs as its own group, as the group count of two shows.
    auto again = start(QStringLiteral("again"), {}, id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->deltas.isEmpty() && !again->deltas.isEmpty(); }, kStreamWaitMs));
    EXPECT_EQ(translator.runningGroups(), 2);

    translator.cancel(id);
    // Counts drop to zero synchronously inside cancel(), before the completions are delivered.
    EXPECT_EQ(translator.runningGroups(), 0);
    EXPECT_EQ(translator.runningParts(), 0);
    for (const auto& call : {first, again}) {
        ASSERT_TRUE(finished(call));
        EXPECT_EQ(call->completions, 1);
        EXPECT_EQ(call->result, std::nullopt);
    }
    // Opening the gate afterwards lets the stub's streams finish instead of holding its threads.
    gate->open();
}

TEST_F(TranslatorTest, CancelAllEndsEveryPendingRequestExactlyOnceWithNothing)
{
    auto held = std::make_shared<Gate>();
    auto streaming = std::make_shared<Gate>();
    auto secondPart = std::make_shared<Gate>();
    const QString longChunk = words(40, QStringLiteral("long"));
    const QString firstPiece = TranslationText::parts(longChunk).first();
    // The stub answers by chunk text. firstPiece must be checked before the "long" prefix, since
    // both pieces of the long chunk start with "long".
    stub.stream("POST", "/translate", [=](const StubServer::Request& r) {
        const QString chunk = json(r).value("chunk").toString();
        if (chunk == "held")
            return StubServer::chatAnswer({"h"}).holdHeadersUntil(held);
        if (chunk == "streaming")
            return Script().event(StubServer::chatChunk("s")).waitFor(streaming).done();
        if (chunk == firstPiece)
            return StubServer::chatAnswer({"one"});
        if (chunk.startsWith("long"))
            return Script().event(StubServer::chatChunk("two")).waitFor(secondPart).done();
        return StubServer::chatAnswer({"fresh"});
    });

    auto a = start(QStringLiteral("held"));
    auto b = start(QStringLiteral("streaming"));
    auto c = start(longChunk);
    // Four requests: "held", "streaming", and both pieces of the long chunk.
    ASSERT_TRUE(received("/translate", 4));
    // The long chunk has two deltas: "one" from its finished first piece, then "one two" from its
    // streaming second piece.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->deltas.isEmpty() && c->deltas.size() == 2; }, kStreamWaitMs));
    EXPECT_EQ(c->deltas.last(), "one two");
    auto d = start(QStringLiteral("queued")); // cancelled before it starts
    // Four groups, including "queued", which is started after the others are in flight.
    EXPECT_EQ(translator.runningGroups(), 4);

    translator.cancelAll();
    // cancelAll() clears every group and part at once, before any completion is delivered.
    EXPECT_EQ(translator.runningGroups(), 0);
    EXPECT_EQ(translator.runningParts(), 0);
    for (const auto& call : {a, b, c, d})
        ASSERT_TRUE(finished(call));

    // Gates are opened only after cancelling, to show late answers from ended requests reach no
    // callback. The fresh chunk after them still translates normally.
    held->open();
    streaming->open();
    secondPart->open();
    EXPECT_EQ(run(QStringLiteral("after"))->result, QStringLiteral("fresh"));

    for (const auto& call : {a, b, c, d}) {
        EXPECT_EQ(call->completions, 1);
        EXPECT_EQ(call->result, std::nullopt);
    }
    // Only the request still waiting for its answer reports the cancellation;
    // the streaming ones end quietly.
    EXPECT_EQ(events.count("failure: cancelled"), 1);
    EXPECT_EQ(events.filter("status:").size(), 0);
    // The chunk started last was ended before any request for it was sent.
    for (const auto& r : stub.requests("/translate"))
        EXPECT_NE(json(r).value("chunk").toString(), "queued");
}

TEST_F(TranslatorTest, CancellingOneChunkLeavesTheOthersRunning)
{
    auto gate = std::make_shared<Gate>();
    // Both chunks stream "x" and then stall on the same gate before finishing with "y".
    stub.stream("POST", "/translate", Script().event(StubServer::chatChunk("x")).waitFor(gate).event(
                                          StubServer::chatChunk("y", "stop")).done());
    const QUuid cancelled = QUuid::createUuid();
    auto a = start(QStringLiteral("first"), {}, cancelled);
    auto b = start(QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a->deltas.isEmpty() && !b->deltas.isEmpty(); }, kStreamWaitMs));
    // Cancelling one id leaves the other chunk's stream untouched. Once the gate opens it
    // completes with the joined text "xy".
    translator.cancel(cancelled);
    ASSERT_TRUE(finished(a));
    EXPECT_EQ(a->result, std::nullopt);
    gate->open();
    ASSERT_TRUE(finished(b));
    EXPECT_EQ(b->result, QStringLiteral("xy"));
}

TEST_F(TranslatorTest, CallsFromAnotherThreadRunOnTheTranslatorsThread)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"ok"}));
    std::shared_ptr<Call> call;
    // translate() is called from a plain std::thread that is joined before waiting. The callbacks
    // must still arrive on the main thread's event loop.
    std::thread worker([&] { call = start(QStringLiteral("from a worker")); });
    worker.join();
    ASSERT_TRUE(finished(call));
    EXPECT_EQ(call->result, QStringLiteral("ok"));
    EXPECT_TRUE(call->onMainThread);
}

TEST_F(TranslatorTest, WarmupOpensTheConnectionAndReportsNothing)
{
    // Both warmup targets answer at once with a fixed body.
    stub.respond("GET", "/health", 200, "{\"ok\":true}");
    stub.respond("POST", "/v1/chat/completions", 200, "{}");
    // A doubled trailing slash on the service base still reaches /health.
    translator.proxyURL = stub.baseUrl() + "//";
    translator.warmup();
    ASSERT_TRUE(received("/health", 1));
    const auto health = stub.requests("/health").front();
    EXPECT_EQ(health.method, "GET");
    // The service warmup is an unauthenticated GET with an empty body, so it only opens the
    // connection.
    EXPECT_FALSE(health.headers.contains("authorization"));
    EXPECT_TRUE(health.body.isEmpty());

    translator.useProxy = false;
    translator.model = QStringLiteral("warm-model");
    // An empty key makes the direct warmup send nothing. The single request recorded below comes
    // from the later call with a key.
    translator.setKeySource([] { return QString(); });
    translator.warmup(); // no key: nothing is sent
    translator.setKeySource([] { return QStringLiteral("sk-warm"); });
    translator.warmup();
    ASSERT_TRUE(received("/v1/chat/completions", 1));
    const auto direct = stub.requests("/v1/chat/completions");
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].headers.value("authorization"), "Bearer sk-warm");
    // The direct warmup asks for one completion token with a minimal user message, using the
    // configured model.
    EXPECT_EQ(json(direct[0]),
              (QJsonObject{{"model", "warm-model"},
                           {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "hi"}}}},
                           {"max_completion_tokens", 1}}));
    // Warmups report no status, failure or completion, and leave no running parts behind.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(translator.runningParts(), 0);
}

} // namespace
