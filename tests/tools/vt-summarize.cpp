// vt-summarize: sends one summarize request to the service and prints the
// validated answer.
//
//   vt-summarize REQUEST.json    post the request (a SummarizeRequest as JSON)
//   vt-summarize --example       print a small valid request to start from
//
// The session token comes from VANTOREL_SESSION_TOKEN; the base is the
// built-in one, or the loopback server named by VANTOREL_TEST_SERVICE_URL.
//
// Prints the answer as one line of JSON and exits 0, or prints
// "failed: <reason>" ("failed: rateLimited", "failed: server(503)") and exits 1.
// Exits 2 when the arguments or the request file are not usable.
#include "session/AppLanguagePreference.h"
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/model/SummaryJSON.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>

namespace {

QString freshID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

SummarizeRequest example()
{
    SummarizeRequest request;
    request.requestID = freshID();
    request.segments = {
        {freshID(), 0, QStringLiteral("我们今天确认发布计划。")},
        {freshID(), 14, QStringLiteral("Alex 负责在周五前更新发布说明。")},
        {freshID(), 32, QStringLiteral("测试环境还需要一台服务器，谁来申请还没定。")},
    };
    request.targetLanguage = QStringLiteral("Simplified Chinese");
    request.aliases = {QStringLiteral("Alex")};
    return request;
}

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt-summarize"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends one meeting summary request and prints the answer."));
    parser.addHelpOption();
    const QCommandLineOption exampleOption(QStringLiteral("example"), QStringLiteral("Print a small valid request."));
    parser.addOption(exampleOption);
    parser.addPositionalArgument(QStringLiteral("REQUEST.json"), QStringLiteral("The request to send."));
    parser.process(app);

    if (parser.isSet(exampleOption)) {
        printLine(SummaryJSON::write(example()).value());
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err() << parser.helpText();
        return 2;
    }
    QFile file(files.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "vt-summarize: cannot read " << file.fileName() << "\n";
        return 2;
    }
    const std::optional<SummarizeRequest> request = SummaryJSON::read<SummarizeRequest>(file.readAll());
    if (!request) {
        err() << "vt-summarize: " << file.fileName() << " is not a summarize request\n";
        return 2;
    }

    const QString token = qEnvironmentVariable("VANTOREL_SESSION_TOKEN");
    MeetingSummaryClient client([token] { return token; });

    int exitCode = 1;
    auto run = [&]() -> QCoro::Task<> {
        try {
            const SummarizeResponse response = co_await client.summarize(*request);
            printLine(SummaryJSON::write(response).value());
            exitCode = 0;
        } catch (const MeetingSummaryClientError& error) {
            printLine("failed: " + error.description().toUtf8());
        }
        QCoreApplication::exit(exitCode);
    };
    QCoro::Task<> task = run();
    if (!task.isReady())
        app.exec();
    return exitCode;
}
