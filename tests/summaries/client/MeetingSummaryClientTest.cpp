// The summarize client against the loopback stub server: what it sends, the
// size limits on both sides, the mapping of answers to failures, bounded
// reading of endless bodies, cancellation, the deadline and where the session
// token may go.
#include "summaries/client/MeetingSummaryClient.h"

#include "support/SummaryFixtures.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/StubServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace SummaryFixtures;
using Error = MeetingSummaryClientError;
using Kind = MeetingSummaryClientError::Kind;
using Script = StubServer::Script;
using Gate = StubServer::Gate;

// This is the upper bound for waitUntil polls, which wait on the stub server in real time; the
// FakeClock plays no part in them.
constexpr auto kWait = std::chrono::seconds(30);

// Counts every request it is asked to make. Its own redirect policy is Qt's
// default (follow safe redirects): the client must turn that off itself.
class RecordingNetwork : public QNetworkAccessManager {
public:
    // Counts calls to createRequest, so a test can show that a refused call never reached the
    // network layer.
    int created = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        ++created;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

using Result = std::variant<SummarizeResponse, Error>;

// Each test gets a fresh stub server, fake clock, network and client, and the constructor points
// the client at the stub.
class MeetingSummaryClientTest : public ::testing::Test {
protected:
    MeetingSummaryClientTest()
    {
        makeClient(stub.baseUrl());
    }

    void makeClient(const QString& base)
    {
        // The token provider reads the member token on every ask and counts the asks, so a test
        // may swap the token between calls. The base URL is captured by value, so reaching another
        // server needs another makeClient.
        client = std::make_unique<MeetingSummaryClient>(
            &network,
            [this] {
                tokenAsks.fetch_add(1);
                return token;
            },
            [base] { return base; }, clock);
        // Stores the body byte count the client reports. Tests reset bodyRead to -1 before a call,
        // so a value that was never reported can be told apart from 0.
        client->onBodyRead = [this](qint64 bytes) { bodyRead = bytes; };
    }

    Result call(const SummarizeRequest& req, std::shared_ptr<SummaryCancelToken> cancel = nullptr)
    {
        return finish(client->summarize(req, std::move(cancel)));
    }

    // Runs the coroutine to completion and turns a thrown MeetingSummaryClientError into the error
    // alternative; any other exception propagates and fails the test.
    static Result finish(QCoro::Task<SummarizeResponse> task)
    {
        try {
            return runTask(std::move(task));
        } catch (const Error& error) {
            return error;
        }
    }

    // On success it records a test failure and returns a network error, so the caller's comparison
    // also fails instead of reading a missing alternative.
    static Error errorOf(const Result& result)
    {
        if (const auto* error = std::get_if<Error>(&result))
            return *error;
        ADD_FAILURE() << "the call succeeded";
        return Error(Kind::network);
    }

    // A request whose body is exactly `bytes` long.
    static SummarizeRequest requestOfSize(qsizetype bytes)
    {
        SummarizeRequest req = request({{"seg-1", 0, "x"}});
        // Pads the only segment's text with as many 'x' as the JSON is short of the target. Each
        // ASCII 'x' adds exactly one byte, so a base that encodes to 300 bytes grows by 61140 to
        // reach 61440.
        req.segments[0].text += QString(bytes - json(req).size(), QLatin1Char('x'));
        EXPECT_EQ(json(req).size(), bytes);
        return req;
    }

    // The valid answer to `req` written out to exactly `bytes` with trailing spaces.
    static QByteArray answerOfSize(const SummarizeRequest& req, qsizetype bytes)
    {
        QByteArray body = json(answerFor(req, {}));
        // Trailing spaces are JSON whitespace, so the padded body still parses to the same answer;
        // bytes must be at least the unpadded size.
        body += QByteArray(bytes - body.size(), ' ');
        return body;
    }

    StubServer stub;
    FakeClock clock;
    RecordingNetwork network;
    QString token = QStringLiteral("tok-1");
    std::atomic<int> tokenAsks = 0;
    qint64 bodyRead = -1;
    std::unique_ptr<MeetingSummaryClient> client;
};

TEST_F(MeetingSummaryClientTest, PostsTheRequestWithItsHeadersAndReturnsTheValidatedAnswer)
{
    // The surrounding whitespace and newline must be trimmed before the token goes into the
    // header, as the "Bearer tok-1" check below shows.
    token = QStringLiteral("  tok-1 \n");
    const SummarizeRequest req = request();
    const SummarizeResponse answer = answerFor(req, sampleContent());
    stub.respond("POST", "/summarize", 200, json(answer));

    const Result result = call(req);
    ASSERT_TRUE(std::holds_alternative<SummarizeResponse>(result)) << errorOf(result).description().toStdString();
    EXPECT_EQ(std::get<SummarizeResponse>(result), answer);

    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/summarize");
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer tok-1");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    // The request ID is also sent as the x-request-id header, and the body is exactly the
    // request's JSON encoding.
    EXPECT_EQ(requests[0].headers.value("x-request-id"), req.requestID);
    EXPECT_EQ(requests[0].body, json(req));
}

// Every call here must fail before any request is created, which the final checks on
// network.created and the stub's log confirm.
TEST_F(MeetingSummaryClientTest, SendsNothingWithoutAUsableTokenOrWhenCancelledFirst)
{
    stub.respond("POST", "/summarize", 200, json(answerFor(request(), {})));
    const struct {
        const char* label;
        QString token;
        Error expected;
    } cases[] = {
        {"blank token", QStringLiteral(" \t\n"), Error(Kind::unauthorized)},
        {"empty token", QString(), Error(Kind::unauthorized)},
        {"a line break inside the token", QStringLiteral("tok\r\nx-evil: 1"), Error(Kind::unauthorized)},
    };
    for (const auto& c : cases) {
        token = c.token;
        EXPECT_EQ(errorOf(call(request())), c.expected) << c.label;
    }
    // Each of the three bad tokens was asked for once: the client fetches the token first and then
    // refuses it.
    EXPECT_EQ(tokenAsks.load(), 3);

    token = QStringLiteral("tok-1");
    auto cancel = SummaryCancelToken::make();
    cancel->cancel();
    EXPECT_EQ(errorOf(call(request(), cancel)), Error(Kind::cancelled));
    // Cancellation is checked before the token is asked for, so the count stays at 3.
    EXPECT_EQ(tokenAsks.load(), 3) << "a cancelled call asks for no token";

    SummarizeRequest broken = request();
    broken.requestID = QStringLiteral("id\r\nx-evil: 1");
    // A CR LF in the request ID would break the header line, and a lone high surrogate cannot be
    // encoded as valid UTF-8; both are refused as invalidRequest without sending.
    EXPECT_EQ(errorOf(call(broken)), Error(Kind::invalidRequest));
    broken = request();
    broken.segments[0].text = QString(QChar(0xD800));
    EXPECT_EQ(errorOf(call(broken)), Error(Kind::invalidRequest));

    EXPECT_EQ(network.created, 0);
    EXPECT_TRUE(stub.requests().empty());
}

TEST_F(MeetingSummaryClientTest, RequestBodiesUpTo61440BytesAreSent)
{
    // 61440 bytes is the largest body that is sent; one byte more fails with requestTooLarge, and
    // the stub still holds only the first request.
    const SummarizeRequest fits = requestOfSize(61440);
    stub.respond("POST", "/summarize", 200, json(answerFor(fits, {})));
    EXPECT_TRUE(std::holds_alternative<SummarizeResponse>(call(fits)));
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(stub.requests()[0].body.size(), 61440);

    EXPECT_EQ(errorOf(call(requestOfSize(61441))), Error(Kind::requestTooLarge));
    EXPECT_EQ(stub.requests().size(), 1u);
}

TEST_F(MeetingSummaryClientTest, AnswersUpTo32768BytesAreRead)
{
    const SummarizeRequest req = request();
    // The 32768-byte answer limit must hold both when the body has a Content-Length and when it is
    // streamed in chunks.
    for (const bool chunked : {false, true}) {
        for (const qsizetype size : {32768, 32769}) {
            const QByteArray body = answerOfSize(req, size);
            if (chunked)
                stub.stream("POST", "/summarize", Script().raw(body), 200, "application/json");
            else
                stub.respond("POST", "/summarize", 200, body);
            bodyRead = -1;
            const Result result = call(req);
            if (size == 32768) {
                EXPECT_TRUE(std::holds_alternative<SummarizeResponse>(result)) << chunked;
                EXPECT_EQ(bodyRead, 32768) << chunked;
            } else {
                EXPECT_EQ(errorOf(result), Error(Kind::invalidResponse)) << chunked;
                // With a Content-Length the answer is refused before its body is read.
                EXPECT_EQ(bodyRead, chunked ? 32769 : 0) << chunked;
            }
        }
    }
}

TEST_F(MeetingSummaryClientTest, MapsStatusesAndErrorCodes)
{
    const SummarizeRequest req = request();
    const QByteArray valid = json(answerFor(req, sampleContent()));
    // Error bodies take the form {"error":"<code>"}.
    const auto code = [](const char* c) { return QByteArray(R"({"error":")") + c + R"("})"; };
    // A JSON body with the code and padding to exactly `bytes`.
    const auto padded = [](const char* c, qsizetype bytes) {
        QByteArray body = QByteArray(R"({"error":")") + c + R"(","pad":")";
        // Subtracts 2 for the closing quote and brace appended after the padding. For
        // "request_in_progress" the prefix is 38 bytes, so 8192 leaves 8152 'p' characters.
        body += QByteArray(bytes - body.size() - 2, 'p') + "\"}";
        return body;
    };
    SummarizeResponse otherPrompt = answerFor(req, sampleContent());
    // An answer that echoes a prompt version other than the request's must be refused as
    // invalidResponse.
    otherPrompt.promptVersion = QStringLiteral("2026-09-01-v1");

    // A code maps to a kind only under its own status and only with exact case. An error body over
    // 8192 bytes is not parsed, so its code is ignored. A 201 or 204 is a server error even when
    // it carries a valid answer.
    const struct {
        const char* label;
        int status;
        QByteArray body;
        bool chunked;
        Error expected;
    } cases[] = {
        {"401 with a code", 401, code("request_in_progress"), false, Error(Kind::unauthorized)},
        {"401 without a body", 401, {}, false, Error(Kind::unauthorized)},
        {"409 in progress", 409, code("request_in_progress"), false, Error(Kind::requestInProgress)},
        {"409 already completed", 409, code("request_already_completed"), false, Error(Kind::requestAlreadyCompleted)},
        {"409 body mismatch", 409, code("request_body_mismatch"), false, Error(Kind::requestBodyMismatch)},
        {"409 another code", 409, code("busy"), false, Error::server(409)},
        {"409 code in another case", 409, code("Request_In_Progress"), false, Error::server(409)},
        {"409 without a body", 409, {}, false, Error::server(409)},
        {"409 with a body that is not JSON", 409, "request_in_progress", false, Error::server(409)},
        {"409 with a non-text code", 409, R"({"error":409})", false, Error::server(409)},
        {"409 with 8192 bytes", 409, padded("request_in_progress", 8192), false, Error(Kind::requestInProgress)},
        {"409 with 8193 bytes", 409, padded("request_in_progress", 8193), false, Error::server(409)},
        {"409 with 8193 bytes, chunked", 409, padded("request_in_progress", 8193), true, Error::server(409)},
        {"429 rate limited", 429, code("rate_limited"), false, Error(Kind::rateLimited)},
        {"429 another code", 429, code("quota_exceeded"), false, Error::server(429)},
        {"201 with a valid answer", 201, valid, false, Error::server(201)},
        {"204", 204, {}, false, Error::server(204)},
        {"500", 500, code("rate_limited"), false, Error::server(500)},
        {"200 that is not JSON", 200, "summary", false, Error(Kind::invalidResponse)},
        {"200 missing a member", 200, R"({"processedThrough":"seg-c","schemaVersion":1,"promptVersion":"2026-08-31-v1"})",
         false, Error(Kind::invalidResponse)},
        {"200 echoing another prompt version", 200, json(otherPrompt), false, Error(Kind::invalidResponse)},
    };
    for (const auto& c : cases) {
        if (c.chunked)
            stub.stream("POST", "/summarize", Script().raw(c.body), c.status, "application/json");
        else
            stub.respond("POST", "/summarize", c.status, c.body);
        EXPECT_EQ(errorOf(call(req)), c.expected) << c.label;
    }

    // The client must switch redirects off itself, so the 302 surfaces as server(302) and neither
    // /elsewhere route receives a request.
    stub.redirect("POST", "/summarize", 302, stub.baseUrl() + "/elsewhere");
    stub.respond("POST", "/elsewhere", 200, valid);
    stub.respond("GET", "/elsewhere", 200, valid);
    EXPECT_EQ(errorOf(call(req)), Error::server(302));
    EXPECT_TRUE(stub.requests("/elsewhere").empty()) << "a redirect is never followed";

    // description() and what() give the kind's name, or server(<status>) for a server error.
    EXPECT_EQ(Error::server(503).description(), "server(503)");
    EXPECT_EQ(Error(Kind::rateLimited).description(), "rateLimited");
    EXPECT_STREQ(Error(Kind::requestBodyMismatch).what(), "requestBodyMismatch");
}

TEST_F(MeetingSummaryClientTest, StopsReadingEndlessAndHugeBodies)
{
    // The endless bodies start close to their cap, then never end.
    constexpr auto kKeepAlive = std::chrono::milliseconds(1);
    // All bodies are streamed. The expected read counts show that the client stops one byte past
    // each cap: 32769 for answers and 8193 for error bodies.
    const struct {
        const char* label;
        int status;
        Script script;
        Error expected;
        qint64 read;
    } cases[] = {
        {"8 MiB answer", 200, Script().raw("{").repeat("x", 8 << 20), Error(Kind::invalidResponse), 32769},
        {"endless answer", 200, Script().raw("{\"content\":").repeat(" ", 32000).endless(kKeepAlive),
         Error(Kind::invalidResponse), 32769},
        {"8 MiB error body", 409, Script().repeat("x", 8 << 20), Error::server(409), 8193},
        {"endless error body", 429, Script().repeat(" ", 8000).endless(kKeepAlive), Error::server(429), 8193},
    };
    for (const auto& c : cases) {
        stub.stream("POST", "/summarize", c.script, c.status, "application/json");
        bodyRead = -1;
        EXPECT_EQ(errorOf(call(request())), c.expected) << c.label;
        EXPECT_EQ(bodyRead, c.read) << c.label;
    }
}

TEST_F(MeetingSummaryClientTest, TransportFailuresCancellationAndTheDeadline)
{
    // Binds a free loopback port and closes it again, leaving an address where connections are
    // refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    makeClient(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();
    EXPECT_EQ(errorOf(call(request())), Error(Kind::network)) << "closed port";

    makeClient(stub.baseUrl());
    auto held = std::make_shared<Gate>();
    // The stub sends the headers and the start of a body, then holds until this gate opens; the
    // gate stays shut through both rounds.
    stub.stream("POST", "/summarize", Script().raw(R"({"content":)").waitFor(held), 200, "application/json");
    for (const bool cancelled : {true, false}) {
        stub.clearRequests();
        bodyRead = -1;
        auto cancel = SummaryCancelToken::make();
        auto task = client->summarize(request(), cancel);
        ASSERT_TRUE(waitUntil([&] { return !stub.requests().empty(); }, kWait));
        // Cancelling while the body is held must end the call as cancelled instead of waiting for
        // the gate.
        if (cancelled) {
            cancel->cancel();
            EXPECT_EQ(errorOf(finish(std::move(task))), Error(Kind::cancelled)) << "cancel while the answer is held";
            continue;
        }
        // The whole exchange may last 60 s on the injected clock.
        clock.advance(59.9);
        QCoreApplication::processEvents();
        EXPECT_EQ(bodyRead, -1) << "still running after 59.9 s";
        clock.advance(0.2);
        EXPECT_EQ(errorOf(finish(std::move(task))), Error(Kind::network)) << "deadline";
    }

    // Answers held before the status line too.
    auto headers = std::make_shared<Gate>();
    // This time the stub holds even the status line, so cancellation must also work before any
    // header arrives.
    stub.stream("POST", "/summarize", Script().holdHeadersUntil(headers), 200, "application/json");
    stub.clearRequests();
    auto cancel = SummaryCancelToken::make();
    auto task = client->summarize(request(), cancel);
    ASSERT_TRUE(waitUntil([&] { return !stub.requests().empty(); }, kWait));
    cancel->cancel();
    EXPECT_EQ(errorOf(finish(std::move(task))), Error(Kind::cancelled));
    // Both gates are opened only after the calls have ended, which releases the held streams.
    held->open();
    headers->open();
}

TEST_F(MeetingSummaryClientTest, SendsTheTokenOnlyOverHttpsOrToALoopbackHost)
{
    QStringList warnings;
    // A QtMessageHandler is a plain function pointer, so the lambda cannot capture anything and
    // reaches the warnings list through this static pointer.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->append(message); });
    // These bases are refused before any request is made: plain http to a non-loopback host, a
    // non-http scheme, and a string that is not a URL. Each logs one warning.
    for (const char* base : {"http://10.0.0.1:8080/?key=secret", "http://example.com", "ftp://127.0.0.1",
                             "not a url"}) {
        makeClient(QString::fromLatin1(base));
        EXPECT_EQ(errorOf(call(request())), Error(Kind::network)) << base;
    }
    qInstallMessageHandler(previous);

    EXPECT_EQ(network.created, 0);
    ASSERT_EQ(warnings.size(), 4);
    // The warning names the URL without its query string, and no warning may contain the query's
    // value or the token.
    EXPECT_TRUE(warnings[0].contains("http://10.0.0.1:8080/")) << warnings[0].toStdString();
    for (const QString& warning : warnings) {
        EXPECT_FALSE(warning.contains("secret")) << warning.toStdString();
        EXPECT_FALSE(warning.contains(token)) << warning.toStdString();
    }
}

TEST_F(MeetingSummaryClientTest, RunsSeveralCallsAtOnce)
{
    SummarizeRequest first = request();
    SummarizeRequest second = request();
    // A second request ID makes this a separate request. Both calls are held at the gate until
    // both have reached the stub, which shows the client runs them at the same time.
    second.requestID = QStringLiteral("9e1f0c2b-7a55-4d1e-8c3b-2f6a0d9e4b17");
    auto gate = std::make_shared<Gate>();
    stub.stream("POST", "/summarize", Script().waitFor(gate).raw(json(answerFor(first, sampleContent()))), 200,
                "application/json");
    auto a = client->summarize(first);
    auto b = client->summarize(second);
    ASSERT_TRUE(waitUntil([&] { return stub.requests().size() == 2; }, kWait));
    // Opening the gate lets both held responses finish with the same valid answer.
    gate->open();
    EXPECT_TRUE(std::holds_alternative<SummarizeResponse>(finish(std::move(a))));
    EXPECT_TRUE(std::holds_alternative<SummarizeResponse>(finish(std::move(b))));
}

} // namespace
