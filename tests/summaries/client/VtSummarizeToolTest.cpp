// Runs the built vt-summarize tool against the loopback stub server.
#include "support/SummaryFixtures.h"
#include "support/QtPrinters.h"
#include "support/StubServer.h"
#include "support/SummaryServiceStub.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace SummaryFixtures;

class VtSummarizeToolTest : public ::testing::Test {
protected:
    // Runs the built tool with the stub's base URL and the given session token in its environment,
    // allowing up to 30 s for it to end.
    ProgramRun runTool(const QStringList& arguments, const QString& sessionToken = QStringLiteral("tok-tool"))
    {
        const QString tool = toolPath("vt-summarize");
        EXPECT_TRUE(QFileInfo(tool).isExecutable()) << qPrintable(tool) << " is not built";
        QProcessEnvironment env = toolEnvironment();
        env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), sessionToken);
        return runToEnd(tool, arguments, env, std::chrono::seconds(30));
    }

    // Every call overwrites the same request.json in the temporary folder, so the returned path
    // names whatever was written last.
    QString writeFile(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("request.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    StubServer stub;
    QTemporaryDir dir;
};

TEST_F(VtSummarizeToolTest, PostsTheRequestAndPrintsTheValidatedAnswer)
{
    const SummarizeRequest req = request();
    const SummarizeResponse answer = answerFor(req, sampleContent());
    stub.respond("POST", "/summarize", 200, json(answer));

    // The token, given with a leading space and a trailing newline, must arrive trimmed as "Bearer
    // tok-tool". Standard output must be the answer's JSON plus a newline.
    const ProgramRun run = runTool({writeFile(json(req))}, QStringLiteral(" tok-tool\n"));
    EXPECT_EQ(run.output, json(answer) + "\n");
    EXPECT_THAT(run.end, ExitedWith(0));

    const auto requests = stub.requests("/summarize");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer tok-tool");
    EXPECT_EQ(requests[0].headers.value("x-request-id"), req.requestID);
    EXPECT_EQ(requests[0].body, json(req));
}

TEST_F(VtSummarizeToolTest, TheExampleIsAValidRequestToStartFrom)
{
    // --example must print a request that parses as a SummarizeRequest with schema version 1 and
    // at least one segment; sending it back must then succeed.
    const ProgramRun example = runTool({"--example"});
    EXPECT_THAT(example.end, ExitedWith(0));
    const auto req = SummaryJSON::read<SummarizeRequest>(example.output);
    ASSERT_TRUE(req) << example.output.toStdString();
    ASSERT_FALSE(req->segments.isEmpty());
    EXPECT_EQ(req->schemaVersion, 1);
    EXPECT_EQ(req->promptVersion, "2026-08-31-v1");

    MeetingSummaryContent content;
    // The answer's single overview block cites the example's first segment, so the reference
    // points into the request that was sent.
    content.overview = {block("o1", "发布计划", {refTo(req->segments.first())})};
    stub.respond("POST", "/summarize", 200, json(answerFor(*req, content)));
    const ProgramRun sent = runTool({writeFile(example.output)});
    EXPECT_THAT(sent.end, ExitedWith(0)) << sent.output.toStdString();
    EXPECT_EQ(stub.requests("/summarize").size(), 1u);
}

TEST_F(VtSummarizeToolTest, PrintsTheFailureAndExitsNonZero)
{
    const QString file = writeFile(json(request()));
    // A processedThrough that names another segment makes the answer stale, which the tool reports
    // as invalidResponse.
    SummarizeResponse stale = answerFor(request(), sampleContent());
    stale.processedThrough = QStringLiteral("seg-a");
    const struct {
        int status;
        QByteArray body;
        QByteArray line;
    } cases[] = {
        {429, R"({"error":"rate_limited"})", "failed: rateLimited\n"},
        {503, {}, "failed: server(503)\n"},
        {409, R"({"error":"request_already_completed"})", "failed: requestAlreadyCompleted\n"},
        {200, json(stale), "failed: invalidResponse\n"},
    };
    // Service failures print "failed: <description>" and exit with 1, while the usage errors
    // checked below exit with 2.
    for (const auto& c : cases) {
        stub.respond("POST", "/summarize", c.status, c.body);
        const ProgramRun run = runTool({file});
        EXPECT_EQ(run.output, c.line) << c.status;
        EXPECT_THAT(run.end, ExitedWith(1)) << c.status;
    }

    // An empty session token ends as unauthorized, with the same exit code 1 as the service
    // failures.
    const ProgramRun noToken = runTool({file}, QString());
    EXPECT_EQ(noToken.output, "failed: unauthorized\n");
    EXPECT_THAT(noToken.end, ExitedWith(1));

    // A request file that lacks required members and a run with no arguments are both usage errors
    // and exit with 2.
    EXPECT_THAT(runTool({writeFile(R"({"requestID":"r"})")}).end, ExitedWith(2));
    EXPECT_THAT(runTool({}).end, ExitedWith(2));
}

} // namespace

namespace {

// A whole meeting through the coordinator and the sidecar store on the tool's
// simulated clock, against the stub service.
TEST(VtSummarizeMeetingTest, RunsAMeetingAndPrintsTheSidecarsFinalStatus)
{
    StubServer stub;
    SummaryServiceStub service;
    // The SummaryServiceStub installs its summarize routes on the loopback stub server.
    service.install(stub);
    QTemporaryDir dir;
    QFile lines(dir.filePath(QStringLiteral("lines.txt")));
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    // Writes twelve lines, each made of 60 copies of one character counting up from U+4E00, as the
    // meeting's transcript.
    for (int i = 0; i < 12; ++i)
        lines.write(QString(60, QChar(0x4e00 + i)).toUtf8() + "\n");
    lines.close();

    QProcessEnvironment env = toolEnvironment();
    env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
    env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), QStringLiteral("tok-tool"));
    // XDG_DATA_HOME points into the temporary folder, so the tool's data stays there.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QString records = dir.filePath(QStringLiteral("records"));
    const ProgramRun run = runToEnd(toolPath("vt-summarize"),
                                    {QStringLiteral("--meeting"), lines.fileName(), QStringLiteral("--records"), records},
                                    env, std::chrono::seconds(60));
    const QString out = QString::fromUtf8(run.output);
    EXPECT_THAT(run.end, ExitedWith(0)) << out.toStdString();
    // The tool prints status lines on its simulated clock. At 180 s, ten segments are pending with
    // a request in flight, the meeting later goes through finalizing, and the last line reports
    // finished.
    EXPECT_TRUE(out.contains(QStringLiteral("[180 s] active, 10 pending, request in flight"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("finalizing"))) << out.toStdString();
    // The sidecar store lives in .vantorel-summaries under the records folder.
    EXPECT_TRUE(out.contains(QStringLiteral("sidecar: ") + records + QStringLiteral("/.vantorel-summaries/")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("status: finished\n"))) << out.toStdString();
    // Across the whole meeting, exactly two summarize requests reach the stub.
    EXPECT_EQ(stub.requests(QStringLiteral("/summarize")).size(), 2u);
}

} // namespace
