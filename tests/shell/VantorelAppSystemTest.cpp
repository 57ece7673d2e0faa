// The vantorel program itself, as separate processes under Xvfb with a tray host:
// later launches reach the running instance without reading the settings, an
// oversized message is dropped, SIGTERM ends it with status 0, and its desktop
// entry is valid. A first start given Qt's own options (a restored login's
// "-session") rests in the tray, and a later start waits for a first one that
// is still coming up instead of being lost.
#include "platform/SettingsStore.h"
#include "support/ListenGate.h"
#include "support/ProgramEnvironment.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "support/ToolPath.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class VantorelAppSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startDisplayAndTray();
        ASSERT_FALSE(HasFatalFailure());
        startPrimary({}, env);
        ASSERT_TRUE(waitUntil([&] { return listening(); }, std::chrono::seconds(20))) << "no instance socket";
    }
    void TearDown() override
    {
        if (primary.state() != QProcess::NotRunning) {
            primary.kill();
            primary.waitForFinished();
        }
        tray.kill();
        tray.waitForFinished();
    }

    void startDisplayAndTray()
    {
        ASSERT_TRUE(server.start("1024x600x24")) << server.errorText();
        env = programEnvironment(server, home);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.shell.info=true"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());
    }
    void startPrimary(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        primary.setProcessEnvironment(environment);
        primary.start(applicationPath(), arguments);
        ASSERT_TRUE(primary.waitForStarted());
    }
    // Whether an instance listens for later starts.
    bool listening() const { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }

    // What the instance wrote to its standard error (its log) in its current run.
    QString log() { return QString::fromUtf8(primary.errors()); }
    // A later launch with `arguments`, run to its end.
    ProgramEnd launch(const QStringList& arguments)
    {
        return runToEnd(applicationPath(), arguments, env, std::chrono::seconds(30)).end;
    }

    XServer server;
    TempHome home;
    QProcessEnvironment env;
    QProcess tray;
    TestProcess primary;
};

// First starts of a user who keeps the main window closed at launch, with no
// instance running yet.
class VantorelFirstStartSystemTest : public VantorelAppSystemTest {
protected:
    void SetUp() override
    {
        startDisplayAndTray();
        SettingsStore settings(home.configHome() + QStringLiteral("/vantorel/settings.json"));
        settings.setValue(QStringLiteral("onboarded"), true);
        settings.setValue(QStringLiteral("showMainOnLaunch"), false);
    }

    // The visible windows of the instance (its tray icon is one).
    QStringList visibleWindows()
    {
        return QString::fromUtf8(runProgram(env, QStringLiteral("xdotool"),
                                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(primary.processId())}))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // A round trip through the instance's event loop that hands nothing over:
    // a message that is not a list of arguments is dropped, the connection
    // closed. What the instance did before, on its own, is behind it then.
    bool roundTrip()
    {
        QLocalSocket socket;
        socket.connectToServer(home.runtimeDir() + QStringLiteral("/vantorel.socket"));
        if (!socket.waitForConnected(5000))
            return false;
        QByteArray message;
        QDataStream(&message, QIODevice::WriteOnly) << quint32(2);
        socket.write(message + "{}");
        return socket.waitForDisconnected(30000);
    }
    // Whether `process` has said `text` on its standard error (by the timeout).
    static bool saysOnStderr(TestProcess& process, const QByteArray& text)
    {
        return waitUntil([&] { return process.errors().contains(text); });
    }
};
} // namespace

TEST_F(VantorelAppSystemTest, LaterLaunchesReachTheRunningInstanceAndSigtermEndsIt)
{
    EXPECT_THAT(launch({QStringLiteral("vantorel://signed-in?state=S&code=C")}), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("sign-in link received")); }));

    EXPECT_THAT(launch({QStringLiteral("--toggle")}), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("toggle requested")); }));
    EXPECT_EQ(log().count(QLatin1String("sign-in link received")), 1);

    // A message over the limit is dropped, and the instance keeps serving.
    {
        QLocalSocket socket;
        socket.connectToServer(home.runtimeDir() + QStringLiteral("/vantorel.socket"));
        ASSERT_TRUE(socket.waitForConnected(5000));
        QByteArray message;
        {
            QDataStream length(&message, QIODevice::WriteOnly);
            length << quint32(9 * 1024);
        }
        message += "[\"" + QByteArray(9 * 1024 - 4, 'a') + "\"]";
        socket.write(message);
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
    }
    EXPECT_THAT(launch({QStringLiteral("vantorel://signed-in?state=T&code=D")}), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return log().count(QLatin1String("sign-in link received")) == 2; }));
    EXPECT_FALSE(log().contains(QLatin1String("aaaaaaaa")));

    ::kill(static_cast<pid_t>(primary.processId()), SIGTERM);
    EXPECT_THAT(primary.finish(std::chrono::seconds(30)), ExitedWith(0));
}

TEST_F(VantorelAppSystemTest, ALaterLaunchHandsOverBeforeReadingTheSettings)
{
    // Once the instance serves (its start-up writes are behind it), the
    // settings file becomes one any reader would notice: loading it moves it
    // aside as corrupt. A link whose state matches no sign-in writes nothing.
    EXPECT_THAT(launch({QStringLiteral("vantorel://signed-in?state=S&code=C")}), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("sign-in link received")); }));
    const QString folder = home.configHome() + QStringLiteral("/vantorel");
    {
        QFile file(folder + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"glossary\": \"");
    }
    EXPECT_THAT(launch({QStringLiteral("vantorel://signed-in?state=T&code=D")}), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return log().count(QLatin1String("sign-in link received")) == 2; }));
    // (The instance itself may replace the file meanwhile; it never reads it again.)
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files).isEmpty());
}

TEST_F(VantorelAppSystemTest, InstallsAValidDesktopEntryForItsLinks)
{
    const QString entry = home.dataHome() + QStringLiteral("/applications/vantorel.desktop");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(entry); }));
    for (const QString& file : {entry, QStringLiteral(VT_TOOLS_DIR "/../vantorel.desktop")}) {
        SCOPED_TRACE(file.toStdString());
        const ProgramRun validate = runToEnd(QStringLiteral("desktop-file-validate"), {file},
                                             QProcessEnvironment::systemEnvironment(), std::chrono::seconds(30));
        EXPECT_THAT(validate.end, ExitedWith(0)) << validate.output.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QLatin1String("MimeType=x-scheme-handler/vantorel;")));
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1\" %u").arg(QFileInfo(applicationPath()).canonicalFilePath())));
    }
    // The icons are written after the entry.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(home.dataHome() + QStringLiteral("/icons/hicolor/48x48/apps/vantorel.png")); }));
}

TEST_F(VantorelFirstStartSystemTest, QtsOwnOptionsLeaveTheProgramRestingInTheTray)
{
    // A login the session manager restores, and a platform named on the command line.
    const QStringList optionSets[] = {{QStringLiteral("-session"), QStringLiteral("x")},
                                      {QStringLiteral("-platform"), QStringLiteral("xcb")}};
    for (const QStringList& options : optionSets) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        startPrimary(options, env);
        ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("launch: resting in the tray")); }))
            << log().toStdString();
        ASSERT_TRUE(roundTrip());
        EXPECT_EQ(visibleWindows().size(), 1) << "the tray icon only, no main window\n" << log().toStdString();
        if (options.first() == QLatin1String("-session")) {
            // The restored login's start while the autostarted program runs
            // asks nothing of it; a plain start would bring its window forward.
            EXPECT_THAT(launch({QStringLiteral("-session"), QStringLiteral("y")}), ExitedWith(0));
            ASSERT_TRUE(roundTrip());
            EXPECT_EQ(visibleWindows().size(), 1) << "a later restored start opens nothing\n" << log().toStdString();
        }

        // A later start is still handed over.
        EXPECT_THAT(launch({QStringLiteral("--toggle")}), ExitedWith(0));
        EXPECT_TRUE(waitUntil([&] { return log().contains(QLatin1String("toggle requested")); })) << log().toStdString();
        primary.kill();
        primary.waitForFinished();
    }
}

TEST_F(VantorelFirstStartSystemTest, ALaterToggleWaitsForAFirstStartStillComingUpAndIsDeliveredOnceItListens)
{
    // The first start is held after it took the instance lock, before it listens.
    ListenGate gate(home.home() + QStringLiteral("/listen-gate"));
    ASSERT_TRUE(gate.made());
    startPrimary({}, gate.holding(env));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket.lock")); }));

    TestProcess later;
    later.setProcessEnvironment(env);
    later.start(applicationPath(), {QStringLiteral("--toggle")});
    ASSERT_TRUE(saysOnStderr(later, "waiting for it to listen"));
    EXPECT_EQ(later.state(), QProcess::Running);
    EXPECT_FALSE(listening());

    ASSERT_TRUE(gate.release());
    EXPECT_THAT(later.finish(std::chrono::seconds(30)), ExitedWith(0));
    EXPECT_TRUE(waitUntil([&] { return log().contains(QLatin1String("toggle requested")); })) << log().toStdString();
    EXPECT_TRUE(listening());
}
