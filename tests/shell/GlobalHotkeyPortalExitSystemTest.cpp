// The vantorel program on a desktop that offers the GlobalShortcuts portal (a
// fake one on a private session bus, the program told it runs under Wayland):
// it binds its shortcut at start, and a quit ends it normally, the binding let
// go before the application object and Qt's D-Bus machinery are.
#include "support/FakeShortcutsPortal.h"
#include "support/PrivateBus.h"
#include "support/ProgramEnvironment.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString portalConnectionName = QStringLiteral("program-shortcuts-portal");

class GlobalHotkeyPortalExitSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start("1024x600x24")) << server.errorText();
        ASSERT_TRUE(sessionBus.start()) << sessionBus.error().toStdString();
        portalConnection = QDBusConnection::connectToBus(sessionBus.address(), portalConnectionName);
        ASSERT_TRUE(portal.publish(portalConnection));
        env = programEnvironment(server, home);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus.address());
        // Only our hotkey code reads it: Qt itself is told to use X11.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-test"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.shell.info=true"));
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        ASSERT_TRUE(tray.waitForStarted());
    }
    void TearDown() override
    {
        for (QProcess* process : std::initializer_list<QProcess*>{&app, &tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        QDBusConnection::disconnectFromBus(portalConnectionName);
    }
    // What the program wrote to its standard error (its log) so far.
    QString log() { return QString::fromUtf8(app.errors()); }

    XServer server;
    TempHome home;
    PrivateBus sessionBus;
    QDBusConnection portalConnection{QString()};
    FakeShortcutsPortal portal;
    QProcessEnvironment env;
    QProcess tray;
    TestProcess app;
};

} // namespace

TEST_F(GlobalHotkeyPortalExitSystemTest, AQuitAfterTheShortcutIsBoundEndsTheProgramNormally)
{
    app.setProcessEnvironment(env);
    app.start(applicationPath(), {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.runtimeDir() + QStringLiteral("/vantorel.socket")); }, 30s))
        << "no instance socket";
    // Session created and shortcut bound: the program holds the portal's signals.
    ASSERT_TRUE(waitUntil([&] { return portal.calls().size() == 2; }, 30s))
        << portal.calls().join(u'\n').toStdString() << log().toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000)) << log().toStdString();
    EXPECT_THAT(app.end(), ExitedWith(0));
    // Let go while the application still ran, not at static destruction.
    EXPECT_TRUE(log().contains(QLatin1String("the shortcuts portal binding is let go"))) << log().toStdString();
}
