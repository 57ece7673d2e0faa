// Runs the built vt-translate tool against the loopback stub server.
#include "support/ToolPath.h"
#include "support/QtPrinters.h"
#include "support/StubServer.h"
#include "support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture for running the tool. Each test gets its own StubServer, and every run points both the
// service URL and the OpenAI URL at it, so a test's requests can be read back from the stub
// afterwards.
class VtTranslateToolTest : public ::testing::Test {
protected:
    // Tools are built into <build>/tools, the tests into <build>/tests/<sub>.
    static QString toolPath()
    {
        return ::toolPath("vt-translate");
    }

    // Passing an empty QString() as the token runs the tool with an empty session token. The
    // direct-mode tests and the no-token case rely on this. Each run waits at most 30 seconds.
    ProgramRun runTool(const QStringList& arguments, const QString& sessionToken = QStringLiteral("tok-tool"))
    {
        // This is an EXPECT rather than an ASSERT because gtest's ASSERT macros return from the
        // function, which needs a void return type. The run still happens and its output is
        // reported.
        EXPECT_TRUE(QFileInfo(toolPath()).isExecutable()) << qPrintable(toolPath()) << " is not built";
        QProcessEnvironment env = toolEnvironment();
        env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_TEST_OPENAI_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), sessionToken);
        return runToEnd(toolPath(), arguments, env, std::chrono::seconds(30));
    }
    // The lines the tool printed.
    static QStringList lines(const ProgramRun& run)
    {
        // SkipEmptyParts drops the empty piece after the final line feed. For example, "delta:
        // 你\ndone: 你\n" gives exactly two lines.
        return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    StubServer stub;
};

// The stub streams two pieces. The tool prints one delta line per piece with the text received so
// far, then a done line with the whole text. It sends one request carrying every option in its
// JSON body.
TEST_F(VtTranslateToolTest, StreamsAServiceTranslation)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"你", "好"}));
    QTemporaryDir dir;
    const QString glossary = dir.filePath(QStringLiteral("glossary.txt"));
    QFile file(glossary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The trailing line feed after the last term does not reach the glossary field sent to the
    // service (see the body check below).
    file.write("Vantorel\nhi -> 嗨\n");
    file.close();

    const ProgramRun run = runTool({"--target", "Simplified Chinese", "--previous", "before", "--glossary-file",
                                    glossary, "hello"});
    EXPECT_EQ(lines(run), (QStringList{"delta: 你", "delta: 你好", "done: 你好"}));
    EXPECT_THAT(run.end, ExitedWith(0));

    const auto requests = stub.requests("/translate");
    ASSERT_EQ(requests.size(), 1u);
    // In service mode the session token is the bearer credential.
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer tok-tool");
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(),
              (QJsonObject{{"chunk", "hello"},
                           {"target", "Simplified Chinese"},
                           {"previous", "before"},
                           {"glossary", "Vantorel\nhi -> 嗨"}}));
}

// In direct mode the session token is empty and the --key value is the bearer credential on the
// chat-completions path.
TEST_F(VtTranslateToolTest, StreamsADirectTranslationWithTheGivenKey)
{
    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"Bon", "jour"}));
    const ProgramRun run = runTool({"--direct", "--key", "sk-tool", "--target", "French", "hello"}, QString());
    EXPECT_EQ(lines(run), (QStringList{"delta: Bon", "delta: Bonjour", "done: Bonjour"}));
    EXPECT_THAT(run.end, ExitedWith(0));
    const auto requests = stub.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer sk-tool");
}

// Each case pairs an HTTP status and error code with the single line the tool prints. Every
// failure also gives a failing exit status.
TEST_F(VtTranslateToolTest, FailsWithAClearLineAndANonZeroExit)
{
    const struct {
        int status;
        const char* error;
        QString line;
    } cases[] = {
        {401, "unauthorized", QStringLiteral("failed: unauthorized 登录已过期，请重新登录")},
        {429, "rate_limited", QStringLiteral("failed: rateLimited 请求太频繁，稍等片刻")},
        {500, "internal", QStringLiteral("failed: server 500 翻译服务错误 500")},
    };
    for (const auto& c : cases) {
        // Each pass sets the stub's answer for /translate before running the tool.
        stub.respondError("POST", "/translate", c.status, {{"error", c.error}});
        const ProgramRun run = runTool({"--target", "Simplified Chinese", "hello"});
        EXPECT_EQ(lines(run), QStringList{c.line}) << c.status;
        EXPECT_THAT(run.end, ExitedWithFailure()) << c.status;
    }

    stub.respondError("POST", "/v1/chat/completions", 401, {{"error", "invalid_api_key"}});
    const ProgramRun direct = runTool({"--direct", "--key", "sk-revoked", "--target", "French", "hello"});
    EXPECT_EQ(lines(direct), QStringList{"failed: unauthorized API key 无效或已吊销 · 打开设置检查"});
    EXPECT_THAT(direct.end, ExitedWithFailure());

    // The stub's /translate still holds the last table case's 500 here, yet the expected line is
    // the bare unauthorized one.
    const ProgramRun noToken = runTool({"--target", "Simplified Chinese", "hello"}, QString());
    EXPECT_EQ(lines(noToken), QStringList{"failed: unauthorized"});
    EXPECT_THAT(noToken.end, ExitedWithFailure());
}

// A glossary file is read up to 1 MiB: past that, or endless, it is refused
// at once with a clear line and nothing is sent.
TEST_F(VtTranslateToolTest, RefusesAGlossaryFileOver1MiB)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"好"}));
    QTemporaryDir dir;
    // Writes copies of "term\n" up to exactly `size` bytes, cutting the last copy short. For 1 MiB
    // (1048576 bytes) that is 209715 whole lines plus a lone "t". One byte more ends in "te"
    // instead.
    const auto write = [&](const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray line("term\n");
        for (qint64 written = 0; written < size; written += line.size())
            file.write(line.left(int(std::min<qint64>(line.size(), size - written))));
        return path;
    };
    const QString atLimit = write(QStringLiteral("limit.txt"), 1024 * 1024);
    const QString overLimit = write(QStringLiteral("over.txt"), 1024 * 1024 + 1);

    const ProgramRun accepted = runTool({"--target", "Japanese", "--glossary-file", atLimit, "hello"});
    EXPECT_THAT(accepted.end, ExitedWith(0));
    ASSERT_EQ(stub.requests("/translate").size(), 1u);
    // The whole file is accepted, but only 80 "term" lines reach the request.
    EXPECT_EQ(QJsonDocument::fromJson(stub.requests("/translate")[0].body).object().value("glossary").toString(),
              QStringList(80, QStringLiteral("term")).join('\n'));

    // /dev/zero never ends, so it is refused with the same message as a file one byte over the
    // limit. A refusal exits with 2, prints nothing on standard output, and writes its message to
    // standard error.
    for (const QString& path : {overLimit, QStringLiteral("/dev/zero")}) {
        const ProgramRun refused = runTool({"--target", "Japanese", "--glossary-file", path, "hello"});
        EXPECT_THAT(refused.end, ExitedWith(2)) << qPrintable(path);
        EXPECT_TRUE(lines(refused).isEmpty()) << qPrintable(path);
        EXPECT_EQ(QString::fromUtf8(refused.end.errors),
                  QStringLiteral("vt-translate: the glossary file %1 is larger than 1 MiB\n").arg(path));
    }
    // Still one request: neither refused run sent anything.
    EXPECT_EQ(stub.requests("/translate").size(), 1u);
}

} // namespace
