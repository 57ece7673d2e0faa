// The vantorel program itself, as separate processes under Xvfb with a tray host:
// later launches reach the running instance without reading the settings, an
// oversized message is dropped, SIGTERM ends it with status 0, and its desktop
// entry is valid.
#include "support/ProgramEnvironment.h"
#include "support/TempHome.h"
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
        ASSERT_TRUE(server.start("1024x600x24")) << server.errorText();
        env = programEnvironment(server, home);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.shell.info=true"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());
        primary.setProcessEnvironment(env);
        primary.setProcessChannelMode(QProcess::MergedChannels);
        primary.start(applicationPath(), {});
        ASSERT_TRUE(primary.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); },
                              std::chrono::seconds(20)))
            << "no instance socket";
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

    // Output of the instance so far.
    QString log()
    {
        output += QString::fromUtf8(primary.readAll());
        return output;
    }
    int launch(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(applicationPath(), arguments);
        if (!second.waitForFinished(30000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    XServer server;
    TempHome home;
    QProcessEnvironment env;
    QProcess tray;
    QProcess primary;
    QString output;
};
} // namespace

TEST_F(VantorelAppSystemTest, LaterLaunchesReachTheRunningInstanceAndSigtermEndsIt)
{
    EXPECT_EQ(launch({QStringLiteral("vantorel://signed-in?state=S&code=C")}), 0);
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("sign-in link received")); }));

    EXPECT_EQ(launch({QStringLiteral("--toggle")}), 0);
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
    EXPECT_EQ(launch({QStringLiteral("vantorel://signed-in?state=T&code=D")}), 0);
    ASSERT_TRUE(waitUntil([&] { return log().count(QLatin1String("sign-in link received")) == 2; }));
    EXPECT_FALSE(log().contains(QLatin1String("aaaaaaaa")));

    ::kill(static_cast<pid_t>(primary.processId()), SIGTERM);
    ASSERT_TRUE(primary.waitForFinished(30000));
    EXPECT_EQ(primary.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primary.exitCode(), 0);
}

TEST_F(VantorelAppSystemTest, ALaterLaunchHandsOverBeforeReadingTheSettings)
{
    // Once the instance serves (its start-up writes are behind it), the
    // settings file becomes one any reader would notice: loading it moves it
    // aside as corrupt. A link whose state matches no sign-in writes nothing.
    EXPECT_EQ(launch({QStringLiteral("vantorel://signed-in?state=S&code=C")}), 0);
    ASSERT_TRUE(waitUntil([&] { return log().contains(QLatin1String("sign-in link received")); }));
    const QString folder = home.configHome() + QStringLiteral("/vantorel");
    {
        QFile file(folder + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"glossary\": \"");
    }
    EXPECT_EQ(launch({QStringLiteral("vantorel://signed-in?state=T&code=D")}), 0);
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
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {file});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QLatin1String("MimeType=x-scheme-handler/vantorel;")));
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"%1\" %u").arg(QFileInfo(applicationPath()).canonicalFilePath())));
    }
    // The icons are written after the entry.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(home.dataHome() + QStringLiteral("/icons/hicolor/48x48/apps/vantorel.png")); }));
}
