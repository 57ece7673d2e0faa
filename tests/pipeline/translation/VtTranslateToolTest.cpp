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

#include <algorithm>

namespace {

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
    QString errors; // standard error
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
        run.errors = QString::fromUtf8(process.readAllStandardError());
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

// A glossary file is read up to 1 MiB: past that, or endless, it is refused
// at once with a clear line and nothing is sent.
TEST_F(VtTranslateToolTest, RefusesAGlossaryFileOver1MiB)
{
    stub.stream("POST", "/translate", StubServer::chatAnswer({"好"}));
    QTemporaryDir dir;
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

    const ToolRun accepted = runTool({"--target", "Japanese", "--glossary-file", atLimit, "hello"});
    EXPECT_EQ(accepted.exitCode, 0);
    ASSERT_EQ(stub.requests("/translate").size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(stub.requests("/translate")[0].body).object().value("glossary").toString(),
              QStringList(80, QStringLiteral("term")).join('\n'));

    for (const QString& path : {overLimit, QStringLiteral("/dev/zero")}) {
        const ToolRun refused = runTool({"--target", "Japanese", "--glossary-file", path, "hello"});
        EXPECT_EQ(refused.exitCode, 2) << qPrintable(path);
        EXPECT_TRUE(refused.lines.isEmpty()) << qPrintable(path);
        EXPECT_EQ(refused.errors, QStringLiteral("vt-translate: the glossary file %1 is larger than 1 MiB\n").arg(path));
    }
    EXPECT_EQ(stub.requests("/translate").size(), 1u);
}

} // namespace
