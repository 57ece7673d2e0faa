// A restart after a UI-language change, between real processes on a private X
// server: "立即重新启动" starts the program again, the old process quits
// through its normal path, and the new one takes over only after the old one
// has exited, running in the chosen language; one instance is left. Once in a
// host of the languages page that reports where the offer is, once in the
// vantorel program itself, driven from the keyboard.
#include "session/AppRelauncher.h"
#include "support/ProgramEnvironment.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"
#include "support/X11Probe.h"
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

class LanguageRelaunchSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start("1024x600x24")) << server.errorText();
        env = programEnvironment(server, home);
        qputenv("DISPLAY", server.display().c_str()); // for xdotool
    }
    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished();
        }
        // The restarted host is not our child: end it by its process id.
        QList<qint64> started = hostPids();
        if (restarted)
            started.append(*restarted);
        for (const qint64 pid : started) {
            if (!AppRelauncher::processHasExited(pid))
                ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
    }

    QStringList reportLines() const
    {
        QFile file(reportFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The first report line matching `pattern`, as its captures.
    std::optional<QStringList> line(const QString& pattern) const
    {
        const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"));
        for (const QString& l : reportLines()) {
            const QRegularExpressionMatch m = re.match(l);
            if (m.hasMatch())
                return m.capturedTexts();
        }
        return std::nullopt;
    }
    QList<qint64> hostPids() const
    {
        QList<qint64> pids;
        for (const QString& l : reportLines()) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^pid=(\\d+) primary")).match(l);
            if (m.hasMatch())
                pids.append(m.captured(1).toLongLong());
        }
        return pids;
    }
    // A program against the private server, to its end; its standard output.
    QString run(const QString& name, const QStringList& arguments, ProgramEnd* end = nullptr)
    {
        return QString::fromUtf8(runProgram(env, name, arguments, end));
    }
    // A later launch of the host with `arguments`; how it ended.
    ProgramEnd launch(const QStringList& arguments)
    {
        ProgramEnd end;
        run(toolPath("vt-languages-host"), arguments, &end);
        return end;
    }
    // The visible windows on the private server (titled to match `title`).
    QStringList visibleWindows(const QString& title = QStringLiteral(".*"))
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The processes whose command line holds `argument`.
    static QList<qint64> processesWith(const QString& argument)
    {
        QList<qint64> pids;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
            if (number && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument.toUtf8())
                && !AppRelauncher::processHasExited(pid))
                pids.append(pid);
        }
        return pids;
    }

    XServer server;
    TempHome home;
    QProcessEnvironment env;
    QString reportFile = home.home() + QStringLiteral("/report.txt");
    TestProcess first;
    std::optional<qint64> restarted; // a successor the test found
};

} // namespace

TEST_F(LanguageRelaunchSystemTest, RestartNowHandsOverToANewProcessInTheChosenLanguage)
{
    first.setProcessEnvironment(env);
    // Files, not pipes: the new process inherits them and outlives this one.
    first.setStandardOutputFile(home.home() + QStringLiteral("/host.out"));
    first.setStandardErrorFile(home.home() + QStringLiteral("/host.err"));
    first.start(toolPath("vt-languages-host"), {QStringLiteral("--report"), reportFile});
    ASSERT_TRUE(first.waitForStarted());
    const qint64 oldPid = first.processId();
    ASSERT_TRUE(waitUntil([&] { return line(QStringLiteral("pid=%1 primary language=zh-Hans previous=none").arg(oldPid)).has_value(); }))
        << reportLines().join(QLatin1Char('\n')).toStdString();

    // English, chosen in the running host, needs a restart.
    ASSERT_THAT(launch({QStringLiteral("--choose"), QStringLiteral("en")}), ExitedWith(0));
    std::optional<QStringList> offer;
    ASSERT_TRUE(waitUntil([&] { return (offer = line(QStringLiteral("pid=%1 offer (\\d+) (\\d+)").arg(oldPid))).has_value(); }))
        << reportLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(X11Probe::click(offer->at(1).toInt(), offer->at(2).toInt()));

    // The old process leaves through its quit path with status 0 ...
    ASSERT_TRUE(first.waitForFinished(30000)) << describe(first.end());
    EXPECT_THAT(first.end(), ExitedWith(0));
    // ... and the new one, started by it, takes over after it had gone, in English.
    std::optional<QStringList> successor;
    ASSERT_TRUE(waitUntil([&] { return (successor = line(QStringLiteral("pid=(\\d+) primary language=en previous=exited"))).has_value(); }))
        << reportLines().join(QLatin1Char('\n')).toStdString();
    const qint64 newPid = successor->at(1).toLongLong();
    EXPECT_NE(newPid, oldPid);
    EXPECT_EQ(hostPids(), (QList<qint64>{oldPid, newPid}));

    // One instance is left: a later launch reaches it, and its quit ends it.
    EXPECT_FALSE(AppRelauncher::processHasExited(newPid));
    ASSERT_THAT(launch({QStringLiteral("--quit")}), ExitedWith(0));
    EXPECT_TRUE(waitUntil([&] { return AppRelauncher::processHasExited(newPid); }));
    EXPECT_EQ(hostPids().size(), 2);
}

TEST_F(LanguageRelaunchSystemTest, TheProgramRestartsInTheLanguageChosenOnItsLanguagesPage)
{
    const QString program = applicationPath();
    ASSERT_TRUE(QDir().mkpath(home.configHome() + QStringLiteral("/vantorel")));
    QFile settings(home.configHome() + QStringLiteral("/vantorel/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{QStringLiteral("onboarded"), true}}).toJson());
    settings.close();

    // The main window logs the page it shows and where the keyboard focus goes:
    // every typing step below waits until the keys have somewhere to go.
    QProcessEnvironment logged = env;
    logged.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.mainwindow.info=true"));
    const QString log = home.home() + QStringLiteral("/vantorel.err");
    const auto windowLog = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            : QStringList();
    };
    const auto focusIsOn = [&windowLog](const QString& control) {
        const QStringList focus = windowLog().filter(QStringLiteral("keyboard focus: "));
        return !focus.isEmpty() && focus.last().endsWith(QStringLiteral("keyboard focus: ") + control);
    };
    first.setProcessEnvironment(logged);
    first.setStandardOutputFile(home.home() + QStringLiteral("/vantorel.out"));
    first.setStandardErrorFile(log);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const qint64 oldPid = first.processId();
    // Onboarded and without a tray host: the main window opens by itself.
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(QStringLiteral("^Vantorel$")).size() == 1; }));
    const QString mainWindow = visibleWindows(QStringLiteral("^Vantorel$")).first();
    // Keys go where the focus is: wait until the window has it.
    ASSERT_TRUE(waitUntil([&] {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed() == mainWindow;
    }));
    // ... and inside it the first sidebar row, on the captions page.
    ASSERT_TRUE(waitUntil([&] { return focusIsOn(QStringLiteral("字幕")); })) << windowLog().join(u'\n').toStdString();
    ASSERT_FALSE(windowLog().filter(QStringLiteral("page shown: captions")).isEmpty())
        << windowLog().join(u'\n').toStdString();

    const QStringList windowsBefore = visibleWindows();
    // The sidebar down to "语言", then along the tab chain (the sidebar is one
    // stop, so: the sign-in button, the sidebar toggle, the page) to "界面语言", and its
    // next choice: 繁體中文, another family than the Chinese this process runs in.
    const auto type = [&](const QString& key, int times) {
        QStringList keys{QStringLiteral("key")};
        for (int i = 0; i < times; ++i)
            keys << key;
        ProgramEnd end;
        run(QStringLiteral("xdotool"), keys, &end);
        return end;
    };
    ASSERT_THAT(type(QStringLiteral("Down"), 3), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] {
        return !windowLog().filter(QStringLiteral("page shown: languages")).isEmpty() && focusIsOn(QStringLiteral("语言"));
    })) << windowLog().join(u'\n').toStdString();
    ASSERT_THAT(type(QStringLiteral("Tab"), 4), ExitedWith(0));
    ASSERT_TRUE(waitUntil([&] { return focusIsOn(QStringLiteral("界面语言")); })) << windowLog().join(u'\n').toStdString();
    ASSERT_THAT(type(QStringLiteral("Down"), 1), ExitedWith(0));
    // The offer comes up over the main window, "立即重新启动" as its default
    // button; Return goes to it once it has the focus.
    ASSERT_TRUE(waitUntil([&] {
        const QString focus = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
        return !windowsBefore.contains(focus) && visibleWindows().contains(focus);
    }));
    ASSERT_THAT(type(QStringLiteral("Return"), 1), ExitedWith(0));

    ASSERT_TRUE(first.waitForFinished(30000)) << describe(first.end());
    EXPECT_THAT(first.end(), ExitedWith(0));
    QList<qint64> successors;
    ASSERT_TRUE(waitUntil([&] {
        return !(successors = processesWith(QStringLiteral("--relaunched-from=%1").arg(oldPid))).isEmpty();
    }));
    ASSERT_EQ(successors.size(), 1);
    const qint64 newPid = successors.first();
    restarted = newPid;
    EXPECT_NE(newPid, oldPid);
    // It took over: its own main window, and a later launch is handed to it.
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(QStringLiteral("^Vantorel$")).size() == 1; }));
    ProgramEnd later;
    run(program, {}, &later);
    EXPECT_THAT(later, ExitedWith(0));
    EXPECT_EQ(processesWith(QStringLiteral("--relaunched-from=%1").arg(oldPid)), QList<qint64>{newPid});
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(settings.readAll()).object().value(QStringLiteral("uiLanguage")).toString(),
              QStringLiteral("zh-Hant"));

    ::kill(static_cast<pid_t>(newPid), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return AppRelauncher::processHasExited(newPid); }));
}
