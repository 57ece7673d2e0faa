// The whole application on spoken English: vantorel under a private Xvfb with
// openbox and xcompmgr, a private PulseAudio, a private keyring holding a
// session token and the loopback stub service (each translation streamed in
// four parts, 150 ms apart), and trayer as the tray host, so the program
// starts in the tray with no window open, as on a desktop with a panel
// (--no-tray leaves the tray out: the program then opens its main window,
// the home page with its caption preview, as its way in). Captions are
// started with `vantorel --toggle`,
// then a continuous passage spoken by flite (about 35 s) plays into the sound
// server. Reported: the program's own CPU time per second while the passage
// plays, and over the quiet that follows; for
// the passage also each thread's share (by its name; the main thread as
// "main"), and what the program spends beyond its transcribe thread, as a
// part of one core and of the program's own CPU.
//
// CPU times are the scheduler's run time of each thread (the first field of
// /proc/<pid>/task/<tid>/schedstat, in nanoseconds), summed over the threads.
// The user and system times in stat are sampled at the clock tick: a thread
// that runs for a few microseconds at a time, as the capture threads do, is
// charged whole ticks at random, which made figures under 1 % of a core swing
// by a third from run to run. Where schedstat is missing, stat is read.
//
// Beside each thread's share, its runs per second: how often the scheduler put
// it on a processor (the third field of schedstat), which for these threads is
// how often they woke. On a virtual machine, a thread that wakes an idle
// processor is charged for the wake-up itself: a program that did nothing but
// sleep and wake 30 to 100 times a second was charged 55 to 65 µs per wake-up
// here, and 22 to 36 µs while another program kept the processor from idling. The shares of the
// threads that wake often and work little (main, pulse-loop, audio-tap) move
// with that, from run to run and from machine to machine; their runs do not.
//
//   vt-app-load [--app PATH] [--surface island|window] [--quiet-seconds N] [--no-tray]
//               [--screenshot PNG] [--print-record]
//
// --app runs another build of the program (by default the one beside the tools).
// --screenshot writes the screen 20 s into the passage (the captions as shown);
// --print-record prints the record the program wrote once it has quit.
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "support/FliteSpeech.h"
#include "support/ProcStat.h"
#include "support/PulseServer.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString kPassage = FliteSpeech::continuousPassage();

// A process's or thread's command name and CPU time.
struct StatLine {
    QString name;
    double cpu = -1; // user + system, seconds
    double runs = 0; // times it was put on a processor (schedstat), mostly wake-ups
};

StatLine readStat(const QString& path)
{
    const auto stat = ProcStat::read(path);
    if (!stat || stat->fields.size() < 13)
        return {};
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return {stat->name, (stat->fields[11].toDouble() + stat->fields[12].toDouble()) / ticks};
}

// The scheduler's run time of the thread whose /proc folder is `task`, in
// seconds; its tick-sampled user and system time where schedstat is missing.
StatLine readThread(const QString& task)
{
    StatLine line = readStat(task + QStringLiteral("/stat"));
    QFile schedstat(task + QStringLiteral("/schedstat"));
    if (line.cpu >= 0 && schedstat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = schedstat.readLine().trimmed().split(' ');
        bool ok = false;
        const qulonglong ns = fields.value(0).toULongLong(&ok);
        if (ok)
            line.cpu = double(ns) / 1e9;
        line.runs = double(fields.value(2).toULongLong());
    }
    return line;
}

// Each live thread of `pid` by id: its name ("main" for the first) and CPU time.
std::map<qint64, StatLine> threadCpu(qint64 pid)
{
    std::map<qint64, StatLine> out;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        StatLine line = readThread(tasks + u'/' + tid);
        if (line.cpu < 0)
            continue;
        if (tid.toLongLong() == pid)
            line.name = QStringLiteral("main");
        out[tid.toLongLong()] = line;
    }
    return out;
}

// What the threads of one name did between two readings.
struct Share {
    QString name;
    double cpu = 0;  // seconds
    double runs = 0; // times put on a processor
};

// Per thread name, the CPU time that threads of that name spent between two
// readings, and their runs (a thread that ended between them is not counted).
std::vector<Share> threadShares(const std::map<qint64, StatLine>& before, const std::map<qint64, StatLine>& after)
{
    std::map<QString, Share> byName;
    for (const auto& [tid, line] : after) {
        const auto earlier = before.find(tid);
        const StatLine prior = earlier == before.end() ? StatLine{QString(), 0, 0} : earlier->second;
        Share& share = byName[line.name];
        share.name = line.name;
        share.cpu += line.cpu - prior.cpu;
        share.runs += line.runs - prior.runs;
    }
    std::vector<Share> out;
    for (const auto& [name, share] : byName)
        out.push_back(share);
    std::sort(out.begin(), out.end(), [](const Share& a, const Share& b) { return a.cpu > b.cpu; });
    return out;
}

// The program's CPU time between two readings: the sum of its threads' shares.
double totalCpu(const std::vector<Share>& shares)
{
    double sum = 0;
    for (const Share& share : shares)
        sum += share.cpu;
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QString program;
    QString surface = QStringLiteral("island");
    double quietSeconds = 5;
    bool withTray = true;
    QString screenshot;
    bool printRecord = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--app" && value) {
            program = QString::fromLocal8Bit(value);
            ++i;
        } else if (arg == "--surface" && value && (std::string(value) == "island" || std::string(value) == "window")) {
            surface = QString::fromLatin1(value);
            ++i;
        } else if (arg == "--quiet-seconds" && value && std::atof(value) > 0) {
            quietSeconds = std::atof(value);
            ++i;
        } else if (arg == "--no-tray") {
            withTray = false;
        } else if (arg == "--screenshot" && value) {
            screenshot = QString::fromLocal8Bit(value);
            ++i;
        } else if (arg == "--print-record") {
            printRecord = true;
        } else {
            std::fprintf(stderr, "usage: vt-app-load [--app PATH] [--surface island|window] [--quiet-seconds N] "
                                 "[--no-tray]\n"
                                 "                   [--screenshot PNG] [--print-record]\n");
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (program.isEmpty())
        program = QStringLiteral(VT_TOOLS_DIR "/../vantorel");

    TempHome home;
    SecretServiceSession secrets;
    PulseServer pulse;
    StubServer stub;
    XServer server;
    if (!secrets.start() || !pulse.start() || !server.start("1920x1080x24") || !server.startWindowManager()
        || !server.startCompositor()) {
        std::fprintf(stderr, "the services did not start: %s %s %s\n", qPrintable(secrets.error()),
                     qPrintable(pulse.errorText()), server.errorText().c_str());
        return 1;
    }
    stub.stream(QStringLiteral("POST"), QStringLiteral("/translate"),
                StubServer::chatAnswer({QStringLiteral("今天的"), QStringLiteral("会议"),
                                        QStringLiteral("讨论了预算"), QStringLiteral("和计划。")},
                                       150ms));
    {
        SettingsStore settings(home.configHome() + QStringLiteral("/vantorel/settings.json"));
        settings.setValue(QStringLiteral("onboarded"), true);
        settings.setValue(QStringLiteral("showMainOnLaunch"), false);
        settings.setValue(QStringLiteral("locale"), QStringLiteral("en-US"));
        settings.setValue(QStringLiteral("transcriptDir"), home.home() + QStringLiteral("/records"));
        settings.setValue(QStringLiteral("captionSurface"), surface);
        settings.setValue(QStringLiteral("captionSurfaceUserSelected"), true);
        SessionTokenStore tokens{SecretStore::system()};
        tokens.save(QStringLiteral("tok-load"), settings);
    }

    QTemporaryDir work;
    const auto speech = FliteSpeech::speak({kPassage}, work.path(), 0.5);
    const QString wav = work.filePath(QStringLiteral("passage.wav"));
    if (!speech || !speech->write(wav)) {
        std::fprintf(stderr, "flite did not speak\n");
        return 1;
    }

    QProcessEnvironment env = pulse.environment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    env.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), stub.baseUrl());
    QProcess tray;
    if (withTray) {
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        // The tray must be there before the program looks for it.
        const auto trayShown = [&] {
            QProcess search;
            search.setProcessEnvironment(env);
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"),
                                                     QStringLiteral("trayer")});
            return search.waitForFinished(10000) && search.exitCode() == 0;
        };
        if (!tray.waitForStarted() || !waitUntil(trayShown, 30s)) {
            std::fprintf(stderr, "trayer did not start\n");
            return 1;
        }
    }
    QProcess vantorel;
    vantorel.setProcessEnvironment(env);
    vantorel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vantorel.setStandardOutputFile(QProcess::nullDevice());
    vantorel.start(program, {});
    if (!vantorel.waitForStarted()
        || !waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }, 30s)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return 1;
    }
    QProcess toggle;
    toggle.setProcessEnvironment(env);
    toggle.start(program, {QStringLiteral("--toggle")});
    toggle.waitForFinished(30000);
    if (!waitUntil([&] { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }, 60s)) {
        std::fprintf(stderr, "captions did not start\n");
        return 1;
    }
    waitUntil([] { return false; }, 3s); // the model loaded, the surface shown

    const qint64 pid = vantorel.processId();
    auto player = pulse.play(wav, QString(), 100);
    QElapsedTimer wall;
    wall.start();
    const auto threads0 = threadCpu(pid);
    if (!screenshot.isEmpty()) {
        waitUntil([&] { return player->state() == QProcess::NotRunning; }, 20s);
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), screenshot});
        grab.waitForFinished(30000);
    }
    waitUntil([&] { return player->state() == QProcess::NotRunning; }, 180s);
    const double speechWall = double(wall.nsecsElapsed()) / 1e9;
    const auto threads1 = threadCpu(pid);
    const auto shares = threadShares(threads0, threads1);
    const double speechCpu = totalCpu(shares);
    waitUntil([] { return false; }, 3s); // the last final and its translation
    wall.restart();
    const auto threads2 = threadCpu(pid);
    waitUntil([] { return false; }, std::chrono::milliseconds(qint64(quietSeconds * 1000)));
    const double quietWall = double(wall.nsecsElapsed()) / 1e9;
    const double quietCpu = totalCpu(threadShares(threads2, threadCpu(pid)));

    std::printf("%s, %s surface, %s: speech %.1f s, CPU %.1f %% of one core; quiet %.1f s, CPU %.1f %%; %d translations\n",
                qPrintable(program), qPrintable(surface), withTray ? "in the tray" : "no tray, main window open",
                speechWall, 100 * speechCpu / speechWall, quietWall,
                100 * quietCpu / quietWall, int(stub.requests(QStringLiteral("/translate")).size()));
    double transcribe = 0;
    for (const Share& share : shares) {
        std::printf("  %-16s %5.2f %% of one core, %5.1f runs/s\n", qPrintable(share.name),
                    100 * share.cpu / speechWall, share.runs / speechWall);
        if (share.name == QStringLiteral("transcribe"))
            transcribe += share.cpu;
    }
    std::printf("  beyond the transcribe thread: %.2f %% of one core, %.1f %% of the program's CPU\n",
                100 * (speechCpu - transcribe) / speechWall,
                speechCpu > 0 ? 100 * (speechCpu - transcribe) / speechCpu : 0.0);
    ::kill(pid_t(pid), SIGTERM);
    vantorel.waitForFinished(60000);
    if (printRecord) {
        const QDir records(home.home() + QStringLiteral("/records"));
        for (const QFileInfo& file : records.entryInfoList({QStringLiteral("*.md")}, QDir::Files, QDir::Time)) {
            QFile record(file.filePath());
            if (record.open(QIODevice::ReadOnly))
                std::printf("--- %s\n%s\n", qPrintable(file.fileName()), record.readAll().constData());
        }
    }
    if (withTray) {
        tray.kill();
        tray.waitForFinished();
    }
    return 0;
}
