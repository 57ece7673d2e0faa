// The whole application on spoken English: vantorel under a private Xvfb with
// openbox and xcompmgr, a private PulseAudio, a private keyring holding a
// session token and the loopback stub service (each translation streamed in
// four parts, 150 ms apart). Captions are started with `vantorel --toggle`,
// then a continuous passage spoken by flite (about 35 s) plays into the sound
// server. Reported: the program's own CPU time (user + system, from /proc)
// per second while the passage plays, and over the quiet that follows.
//
//   vt-app-load [--app PATH] [--surface island|window] [--quiet-seconds N]
//
// --app runs another build of the program (by default the one beside the tools).
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

const QString kPassage = FliteSpeech::continuousPassage();

// User and system time of process `pid`, in seconds.
double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

} // namespace

int main(int argc, char** argv)
{
    QString program;
    QString surface = QStringLiteral("island");
    double quietSeconds = 5;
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
        } else {
            std::fprintf(stderr, "usage: vt-app-load [--app PATH] [--surface island|window] [--quiet-seconds N]\n");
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
                StubServer::Script()
                    .event(StubServer::chatChunk(QStringLiteral("今天的")))
                    .delay(150ms)
                    .event(StubServer::chatChunk(QStringLiteral("会议")))
                    .delay(150ms)
                    .event(StubServer::chatChunk(QStringLiteral("讨论了预算")))
                    .delay(150ms)
                    .event(StubServer::chatChunk(QStringLiteral("和计划。"), QStringLiteral("stop")))
                    .done());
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
    const double cpu0 = processCpu(pid);
    waitUntil([&] { return player->state() == QProcess::NotRunning; }, 180s);
    const double speechWall = double(wall.nsecsElapsed()) / 1e9;
    const double cpu1 = processCpu(pid);
    waitUntil([] { return false; }, 3s); // the last final and its translation
    wall.restart();
    const double cpu2 = processCpu(pid);
    waitUntil([] { return false; }, std::chrono::milliseconds(qint64(quietSeconds * 1000)));
    const double quietWall = double(wall.nsecsElapsed()) / 1e9;
    const double cpu3 = processCpu(pid);

    std::printf("%s, %s surface: speech %.1f s, CPU %.1f %% of one core; quiet %.1f s, CPU %.1f %%; %d translations\n",
                qPrintable(program), qPrintable(surface), speechWall, 100 * (cpu1 - cpu0) / speechWall, quietWall,
                100 * (cpu3 - cpu2) / quietWall, int(stub.requests(QStringLiteral("/translate")).size()));
    ::kill(pid_t(pid), SIGTERM);
    vantorel.waitForFinished(60000);
    return 0;
}
