// Runs the built vt-translate tool against the loopback stub server.
#include "support/ToolPath.h"
#include "support/QtPrinters.h"
#include "support/StubServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
};

class VtTranslateToolTest : public ::testing::Test {
protected:
    // Tools are built into <build>/tools, the tests into <build>/tests/<sub>.
    static QString toolPath()
    {
        return ::toolPath("vt-translate");
    }

    ToolRun runTool(const QStringList& arguments, const QString& sessionToken = QStringLiteral("tok-tool"))
    {
        EXPECT_TRUE(QFileInfo(toolPath()).isExecutable()) << qPrintable(toolPath()) << " is not built";
        QProcess process;
        QProcessEnvironment env = toolEnvironment();
        env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_TEST_OPENAI_URL"), stub.baseUrl());
        env.insert(QStringLiteral("VANTOREL_SESSION_TOKEN"), sessionToken);
        process.setProcessEnvironment(env);
        process.start(toolPath(), arguments);
        ToolRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "vt-translate did not finish";
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    StubServer stub;
};

TEST_F(VtTranslateToolTest, StreamsAServiceTranslation)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"你", "好"}));
    QTemporaryDir dir;
    const QString glossary = dir.filePath(QStringLiteral("glossary.txt"));
    QFile file(glossary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Vantorel\nhi -> 嗨\n");
    file.close();

    const ToolRun run = runTool({"--target", "Simplified Chinese", "--previous", "before", "--glossary-file", glossary,
                                 "hello"});
    EXPECT_EQ(run.lines, (QStringList{"delta: 你", "delta: 你好", "done: 你好"}));
    EXPECT_EQ(run.exitCode, 0);

    const auto requests = stub.requests("/translate");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer tok-tool");
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object(),
              (QJsonObject{{"chunk", "hello"},
                           {"target", "Simplified Chinese"},
                           {"previous", "before"},
                           {"glossary", "Vantorel\nhi -> 嗨"}}));
}

TEST_F(VtTranslateToolTest, StreamsADirectTranslationWithTheGivenKey)
{
    stub.stream("POST", "/v1/chat/completions", StubServer::chatAnswer({"Bon", "jour"}));
    const ToolRun run = runTool({"--direct", "--key", "sk-tool", "--target", "French", "hello"}, QString());
    EXPECT_EQ(run.lines, (QStringList{"delta: Bon", "delta: Bonjour", "done: Bonjour"}));
    EXPECT_EQ(run.exitCode, 0);
    const auto requests = stub.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer sk-tool");
}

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
        stub.respondError("POST", "/translate", c.status, {{"error", c.error}});
        const ToolRun run = runTool({"--target", "Simplified Chinese", "hello"});
        EXPECT_EQ(run.lines, QStringList{c.line}) << c.status;
        EXPECT_NE(run.exitCode, 0) << c.status;
    }

    stub.respondError("POST", "/v1/chat/completions", 401, {{"error", "invalid_api_key"}});
    const ToolRun direct = runTool({"--direct", "--key", "sk-revoked", "--target", "French", "hello"});
    EXPECT_EQ(direct.lines, QStringList{"failed: unauthorized API key 无效或已吊销 · 打开设置检查"});
    EXPECT_NE(direct.exitCode, 0);

    const ToolRun noToken = runTool({"--target", "Simplified Chinese", "hello"}, QString());
    EXPECT_EQ(noToken.lines, QStringList{"failed: unauthorized"});
    EXPECT_NE(noToken.exitCode, 0);
}

} // namespace
