// The vantorel program on a private X server in a fresh home: the first launch
// shows the first-run window; clicking through it to "完成" stores "onboarded",
// hides it and opens the main window; the next launch shows no first-run window.
#include "support/ProgramEnvironment.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <csignal>

namespace {
const QString title = QStringLiteral("欢迎使用 Vantorel");
constexpr int windowWidth = 540;
constexpr int windowHeight = 460;

class OnboardingWindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start("1024x600x24")) << server.errorText();
        env = programEnvironment(server, home);
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    void launch()
    {
        app.setProcessEnvironment(env);
        // Its standard error is kept for the failure messages.
        app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        app.start(applicationPath(), {});
        ASSERT_TRUE(app.waitForStarted());
    }
    void quit()
    {
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        EXPECT_THAT(app.finish(std::chrono::seconds(30)), ExitedWith(0));
    }
    // What the program wrote to its standard error so far.
    std::string log() { return app.errors().toStdString(); }

    // A program against the private server; its standard output.
    QByteArray run(const QString& name, const QStringList& arguments, ProgramEnd* end = nullptr)
    {
        return runProgram(env, name, arguments, end);
    }
    // The ids of the windows that match, as xdotool search finds them.
    QStringList windows(const QStringList& search)
    {
        return QString::fromUtf8(run(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + search))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList onboardingWindows(bool visibleOnly)
    {
        QStringList search{QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')};
        if (visibleOnly)
            search.prepend(QStringLiteral("--onlyvisible"));
        return windows(search);
    }
    QStringList visibleWindowsOfApp()
    {
        return windows({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(app.processId())});
    }
    QImage grab(const QString& window)
    {
        return QImage::fromData(run(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")}));
    }
    // The bottom bar: its counter changes on every page.
    QImage bar(const QString& window)
    {
        const QImage shot = grab(window);
        return shot.isNull() ? shot : shot.copy(0, windowHeight - 60, windowWidth, 60);
    }
    std::optional<bool> storedOnboarded()
    {
        QFile file(home.configHome() + QStringLiteral("/vantorel/settings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("onboarded"));
        return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
    }

    XServer server;
    TempHome home;
    QProcessEnvironment env;
    TestProcess app;
};
} // namespace

TEST_F(OnboardingWindowSystemTest, FinishingTheFirstRunIsRememberedAtTheNextLaunch)
{
    launch();
    ASSERT_TRUE(waitUntil([&] { return onboardingWindows(true).size() == 1; })) << "no first-run window\n" << log();
    const QString window = onboardingWindows(true).constFirst();
    const QString geometry =
        QString::fromUtf8(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}));
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: %1x%2").arg(windowWidth).arg(windowHeight))) << geometry.toStdString();
    // Without a window manager the window sits where it asked: centred.
    EXPECT_TRUE(geometry.contains(QStringLiteral("Position: %1,%2").arg((1024 - windowWidth) / 2).arg((600 - windowHeight) / 2)))
        << geometry.toStdString();
    EXPECT_FALSE(storedOnboarded().has_value());

    // The trailing button ends 24 px before the right edge, centred in the bar:
    // "下一步" five times (or "以后再说" on the sign-in page), then "完成".
    const QStringList click{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                            QString::number(windowWidth - 24 - 12), QString::number(windowHeight - 28),
                            QStringLiteral("click"), QStringLiteral("1")};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        QImage before;
        ASSERT_TRUE(waitUntil([&] { return !(before = bar(window)).isNull(); }));
        ProgramEnd clicked;
        run(QStringLiteral("xdotool"), click, &clicked);
        ASSERT_THAT(clicked, ExitedWith(0));
        // The next click waits until the new page's bar is drawn.
        ASSERT_TRUE(waitUntil([&] {
            const QImage now = bar(window);
            return !now.isNull() && now != before;
        }));
    }
    ProgramEnd clicked;
    run(QStringLiteral("xdotool"), click, &clicked);
    ASSERT_THAT(clicked, ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return storedOnboarded() == true; })) << "\"onboarded\" not stored\n" << log();
    EXPECT_TRUE(waitUntil([&] { return onboardingWindows(true).isEmpty(); })) << "the first-run window stayed\n" << log();
    // "完成" opens the main window.
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOfApp().isEmpty(); })) << "no main window\n" << log();
    quit();

    // The next launch: the main window (no tray to reach the application
    // through) and no first-run window, not even a hidden one.
    launch();
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOfApp().isEmpty(); })) << "no main window\n" << log();
    EXPECT_TRUE(onboardingWindows(false).isEmpty());
    EXPECT_EQ(storedOnboarded(), true);
    quit();
}
