// vt-summarize: sends one summarize request to the service and prints the
// validated answer.
//
//   vt-summarize REQUEST.json    post the request (a SummarizeRequest as JSON)
//   vt-summarize --example       print a small valid request to start from
//   vt-summarize --meeting LINES.txt --records DIR
//                                run a whole meeting through the coordinator and
//                                the sidecar store on a simulated clock: each
//                                line is a caption 20 s after the one before,
//                                a tick every 5 simulated seconds, then the
//                                final pass; prints every state change, the
//                                sidecar's path and its final status
//
// The session token comes from VANTOREL_SESSION_TOKEN; the base is the
// built-in one, or the loopback server named by VANTOREL_TEST_SERVICE_URL.
//
// Prints the answer as one line of JSON and exits 0, or prints
// "failed: <reason>" ("failed: rateLimited", "failed: server(503)") and exits 1.
// Exits 2 when the arguments or the request file are not usable.
#include "session/AppLanguagePreference.h"
#include "summaries/client/MeetingSummaryClient.h"
#include "summaries/coordinator/MeetingSummaryCoordinator.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingSummaryStore.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUuid>

#include <cstdio>

namespace {

// A lowercase UUID without braces. It is used for request, segment and record IDs.
QString freshID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Each segment is {ID, offset in seconds, text}, with offsets 0, 14 and 32; runMeeting builds its
// segments the same way.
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

// Writes the bytes as they are, so UTF-8 JSON is printed unchanged, and flushes after each line.
void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A wall clock that moves only when the meeting loop moves it.
class SimulatedClock final : public Clock {
public:
    // uptime is whatever the meeting loop last set; now() is the real start time plus that offset.
    double uptime() const override { return m_seconds; }
    QDateTime now() const override { return m_start.addMSecs(qint64(m_seconds * 1000)); }
    // Returns at once, so any wait inside the coordinator takes no real time.
    QCoro::Task<> sleepFor(std::chrono::milliseconds) override { co_return; }
    void set(double seconds) { m_seconds = seconds; }

private:
    QDateTime m_start = QDateTime::currentDateTimeUtc();
    double m_seconds = 0;
};

QString stateText(const CoordinatorState& state)
{
    // Indexed by the integer value of state.kind, so this order must match the enum's. For
    // example, kind 1 with the message "x" gives "finalizing (x)".
    static const char* const names[] = {"active", "finalizing", "finished", "failed", "idle"};
    QString text = QString::fromLatin1(names[int(state.kind)]);
    if (!state.message.isEmpty())
        text += QStringLiteral(" (") + state.message + QLatin1Char(')');
    return text;
}

QCoro::Task<int> runMeeting(QStringList lines, QString recordsDir)
{
    constexpr int spacing = 20; // seconds between captions
    constexpr int tickEvery = 5;
    // The token is read once; an unset variable gives an empty token.
    const QString token = qEnvironmentVariable("VANTOREL_SESSION_TOKEN");
    MeetingSummaryClient client([token] { return token; });
    MeetingSummaryStore store;
    SimulatedClock clock;
    std::optional<MeetingSummaryCoordinatorSnapshot> last;
    MeetingSummaryCoordinator coordinator(
        client, store,
        [&](const MeetingSummaryCoordinatorSnapshot& snapshot) {
            // A snapshot is printed only when its state, pending count or in-flight flag differs
            // from the last one printed.
            if (last && last->state == snapshot.state && last->pendingCount == snapshot.pendingCount
                && last->isRequestInFlight == snapshot.isRequestInFlight)
                return;
            last = snapshot;
            out() << QStringLiteral("[%1 s] %2, %3 pending%4\n")
                         .arg(QString::number(clock.uptime(), 'f', 0), stateText(snapshot.state))
                         .arg(snapshot.pendingCount)
                         .arg(snapshot.isRequestInFlight ? QStringLiteral(", request in flight") : QString());
            out().flush();
        },
        clock);

    QDir().mkpath(recordsDir);
    const QString recordID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The transcript is named after the first 8 characters of the record ID.
    const QString transcript = QDir(recordsDir).absoluteFilePath(QStringLiteral("meeting-%1.md").arg(recordID.left(8)));
    coordinator.begin(1, recordID, transcript, clock.now(), QStringLiteral("Simplified Chinese"), {});
    const int end = spacing * int(lines.size() - 1);
    qsizetype next = 0;
    for (int t = 0; t <= end; t += tickEvery) {
        clock.set(t);
        // Every line whose time has come is accepted before the tick. Because spacing is a
        // multiple of tickEvery, each line arrives exactly at its own time.
        for (; next < lines.size() && spacing * next <= t; ++next)
            coordinator.accept({freshID(), spacing * next, lines[next]}, 1);
        const QDateTime now = clock.now(); // named: no temporaries inside co_await (g++ 12)
        co_await coordinator.tick(now, 1);
    }
    // The transcript is written after the last tick, so the file exists when finalize runs.
    QFile file(transcript);
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();
    QList<SummarySourceSegment> leftovers;
    co_await coordinator.finalize(std::move(leftovers), transcript, 1);

    // The sidecar is read back from where the store writes it: a .vantorel-summaries folder next
    // to the transcript, named by the record ID.
    const QString sidecar = QFileInfo(transcript).absolutePath() + QStringLiteral("/.vantorel-summaries/") + recordID
        + QStringLiteral(".json");
    QFile saved(sidecar);
    std::optional<MeetingSummaryDocument> document;
    if (saved.open(QIODevice::ReadOnly))
        document = SummaryJSON::read<MeetingSummaryDocument>(saved.readAll());
    out() << "sidecar: " << sidecar << "\n";
    out() << "status: " << (document ? rawValue(document->status) : QStringLiteral("none")) << "\n";
    out().flush();
    // Exits 0 only when the sidecar could be read and its status is finished.
    co_return document && document->status == MeetingSummaryStatus::finished ? 0 : 1;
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
    const QCommandLineOption meetingOption(QStringLiteral("meeting"), QStringLiteral("Captions, one per line."),
                                           QStringLiteral("LINES.txt"));
    const QCommandLineOption recordsOption(QStringLiteral("records"), QStringLiteral("Folder of the transcript."),
                                           QStringLiteral("DIR"));
    parser.addOption(meetingOption);
    parser.addOption(recordsOption);
    parser.addPositionalArgument(QStringLiteral("REQUEST.json"), QStringLiteral("The request to send."));
    parser.process(app);

    if (parser.isSet(exampleOption)) {
        printLine(SummaryJSON::write(example()).value());
        return 0;
    }
    // Either option selects meeting mode, and both must be given.
    if (parser.isSet(meetingOption) || parser.isSet(recordsOption)) {
        QFile linesFile(parser.value(meetingOption));
        if (!parser.isSet(recordsOption) || !linesFile.open(QIODevice::ReadOnly)) {
            err() << "vt-summarize: --meeting LINES.txt and --records DIR are needed together\n";
            return 2;
        }
        QStringList lines;
        // Blank lines are dropped and the other lines are trimmed.
        for (const QString& line : QString::fromUtf8(linesFile.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        if (lines.isEmpty()) {
            err() << "vt-summarize: " << linesFile.fileName() << " holds no captions\n";
            return 2;
        }
        int meetingExit = 1;
        // meetingExit stays 1 until the meeting returns its own code.
        auto meeting = [&]() -> QCoro::Task<> {
            meetingExit = co_await runMeeting(lines, parser.value(recordsOption));
            QCoreApplication::exit(meetingExit);
        };
        QCoro::Task<> meetingTask = meeting();
        // If the coroutine has already finished, exit() ran before any event loop existed and
        // would have no effect, so exec is skipped. Otherwise exec returns when exit() is called.
        if (!meetingTask.isReady())
            app.exec();
        return meetingExit;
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
    // Empty when the file's contents do not read as a SummarizeRequest.
    const std::optional<SummarizeRequest> request = SummaryJSON::read<SummarizeRequest>(file.readAll());
    if (!request) {
        err() << "vt-summarize: " << file.fileName() << " is not a summarize request\n";
        return 2;
    }

    const QString token = qEnvironmentVariable("VANTOREL_SESSION_TOKEN");
    MeetingSummaryClient client([token] { return token; });

    int exitCode = 1;
    // A MeetingSummaryClientError is printed as "failed: …" and exitCode stays 1. Other exception
    // types are not caught here.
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
