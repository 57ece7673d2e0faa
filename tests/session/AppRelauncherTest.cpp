/*
 * Checks reconcileAtStart, which restarts the process when the saved UI language family differs
 * from the running one, together with AppRelauncher's marker and waiting helpers. The fixture
 * installs a starter and an exit waiter that only record the program, the arguments and the
 * awaited pids, so no process starts; TearDown removes them and the settings replace hook. Marker
 * parsing is checked on plain argument lists, and waiting is checked against a live cat process. A
 * full run of vt-relaunch-probe writes one report line per start, and those lines are read back as
 * fields.
 */
#include "platform/SettingsStore.h"
#include "session/AppLanguagePreference.h"
#include "session/AppRelauncher.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

namespace {

using AppLanguagePreference::StartOutcome;

// "key=value key=value ... args=<rest of the line>" of vt-relaunch-probe's report.
QMap<QString, QString> reportFields(const QString& line)
{
    QMap<QString, QString> fields;
    const qsizetype args = line.indexOf(QStringLiteral(" args="));
    // The offset of 6 skips the six characters of " args=".
    fields.insert(QStringLiteral("args"), args < 0 ? QString() : line.mid(args + 6));
    for (const QString& field : line.left(args).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    return fields;
}

struct Start {
    QString program;
    QStringList arguments;
};

// Records the processes the relauncher would start and the exits it would await.
class AppRelauncherTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // The starter ignores the environment and returns startSucceeds, so a case can simulate a
        // start that fails.
        AppRelauncher::setStarterForTesting([this](const QString& program, const QStringList& arguments,
                                                   const QProcessEnvironment&) {
            starts.push_back({program, arguments});
            return startSucceeds;
        });
        // The waiter always reports the awaited process as ended.
        AppRelauncher::setExitWaiterForTesting([this](qint64 pid, std::chrono::milliseconds) {
            awaited.push_back(pid);
            return true;
        });
    }
    void TearDown() override
    {
        AppRelauncher::setStarterForTesting({});
        AppRelauncher::setExitWaiterForTesting({});
        SettingsStore::setBeforeReplaceHookForTesting({});
    }

    QString settingsWith(const QJsonObject& content)
    {
        const QString path = tempHome.home() + QStringLiteral("/settings-%1.json").arg(++m_files);
        SettingsStore store(path);
        // Values are written through SettingsStore, so the file is in the store's own format.
        for (auto it = content.begin(); it != content.end(); ++it)
            store.setValue(it.key(), it.value());
        return path;
    }

    // Element 0 stands for the program. Any marker has to follow it among the arguments.
    static QStringList ownCommandLine(const QStringList& extra = {})
    {
        return QStringList{QStringLiteral("vantorel")} + extra;
    }

    bool startSucceeds = true;
    std::vector<Start> starts;
    std::vector<qint64> awaited;

private:
    int m_files = 0;
};

// A start is attempted only when the saved choice is a supported code, differs from the running
// language, is not already the override, and no marker is present. A marker counts even when
// malformed. When the attempted start fails, one start is still recorded but the outcome is
// Continue.
TEST_F(AppRelauncherTest, ReconcilingRelaunchesOnlyWhenTheSavedFamilyDiffersFromTheProcesss)
{
    // Built with pid 4242 only so that a relaunch marker is present. Its pid is never waited on
    // here.
    const QString marker = AppRelauncher::markerArgument(4242);
    struct Case {
        const char* name;
        QJsonObject settings;
        QString processLanguage;
        QStringList arguments;
        bool startSucceeds;
        StartOutcome outcome;
        size_t starts;
    };
    const Case cases[] = {
        {"saved ja, running en", {{"uiLanguage", "ja"}}, "en", {}, true, StartOutcome::Relaunched, 1},
        {"saved zh-Hant over zh-Hans", {{"uiLanguage", "zh-Hant"}, {"AppleLanguages", QJsonArray{"zh-Hans"}}},
         "zh-Hans", {}, true, StartOutcome::Relaunched, 1},
        {"start fails", {{"uiLanguage", "ja"}}, "en", {}, false, StartOutcome::Continue, 1},
        {"already running ja", {{"uiLanguage", "ja"}}, "ja", {}, true, StartOutcome::Continue, 0},
        {"override in place", {{"uiLanguage", "ja"}, {"AppleLanguages", QJsonArray{"ja"}}}, "en", {}, true,
         StartOutcome::Continue, 0},
        {"unsupported choice", {{"uiLanguage", "fr"}}, "en", {}, true, StartOutcome::Continue, 0},
        {"no choice", {}, "en", {}, true, StartOutcome::Continue, 0},
        {"started by a relaunch", {{"uiLanguage", "ja"}}, "en", {marker}, true, StartOutcome::Continue, 0},
        {"malformed marker", {{"uiLanguage", "ja"}}, "en", {"--relaunched-from=x"}, true, StartOutcome::Continue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starts.clear();
        awaited.clear();
        startSucceeds = c.startSucceeds;
        SettingsStore store(settingsWith(c.settings));
        EXPECT_EQ(AppLanguagePreference::reconcileAtStart(store, c.processLanguage, ownCommandLine(c.arguments)),
                  c.outcome);
        EXPECT_EQ(starts.size(), c.starts);
        // A start waits for a previous instance once, in main() before the hand-over: never here.
        EXPECT_TRUE(awaited.empty());
    }
}

// The new instance reads the settings afresh, as a new process does. Even when the
// old one could not store the override, the new one must not relaunch again.
TEST_F(AppRelauncherTest, ALanguageChangeRelaunchesAtMostOnce)
{
    // The same relaunch is run twice: once with the settings written, once with the override write
    // failing.
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "settings written" : "settings not writable");
        starts.clear();
        awaited.clear();
        const QString path = settingsWith({{"uiLanguage", "ja"}});
        {
            if (!writable)
                SettingsStore::setBeforeReplaceHookForTesting([] { return false; });
            SettingsStore oldInstance(path);
            EXPECT_EQ(AppLanguagePreference::reconcileAtStart(oldInstance, QStringLiteral("en"), ownCommandLine()),
                      StartOutcome::Relaunched);
            SettingsStore::setBeforeReplaceHookForTesting({});
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, QCoreApplication::applicationFilePath());
        // The new process gets this process's own arguments without the program name, followed by
        // a marker naming this pid.
        EXPECT_EQ(starts[0].arguments, QCoreApplication::arguments().mid(1)
                                           << AppRelauncher::markerArgument(QCoreApplication::applicationPid()));

        const QStringList newCommandLine = QStringList{starts[0].program} + starts[0].arguments;
        // The marker makes the waiter run once, for this process's pid.
        EXPECT_TRUE(AppRelauncher::waitForPreviousInstance(newCommandLine)); // as main() does first
        SettingsStore newInstance(path);
        EXPECT_EQ(newInstance.stringList(QStringLiteral("AppleLanguages")).has_value(), writable);
        const QString language = AppLanguagePreference::startLanguage(newInstance);
        // Without a stored override the start language falls back to the system's, which this case
        // expects to be en.
        EXPECT_EQ(language, writable ? QStringLiteral("ja") : QStringLiteral("en"));
        // Even when en differs from the saved ja, the marker stops a second relaunch. That keeps
        // it at one start in both cases.
        EXPECT_EQ(AppLanguagePreference::reconcileAtStart(newInstance, language, newCommandLine),
                  StartOutcome::Continue);
        EXPECT_EQ(starts.size(), 1u);
        EXPECT_EQ(awaited, std::vector<qint64>{QCoreApplication::applicationPid()});
    }
}

TEST(AppRelauncherMarkerTest, NamesThePreviousInstanceOnlyWhenWellFormed)
{
    struct Case {
        QStringList arguments;
        bool relaunched;
        std::optional<qint64> previous;
    };
    const Case cases[] = {
        {{"vantorel"}, false, std::nullopt},
        {{"vantorel", "--relaunched-from=123"}, true, 123},
        {{"vantorel", "--x", AppRelauncher::markerArgument(7)}, true, 7},
        {{"vantorel", "--relaunched-from=abc"}, true, std::nullopt},
        {{"vantorel", "--relaunched-from=-5"}, true, std::nullopt},
        {{"vantorel", "--relaunched-from="}, true, std::nullopt},
        {{"vantorel", "relaunched-from=5"}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // An argument starting with "--relaunched-from=" marks a relaunch in any position, even
        // with a bad value. previousInstance names a pid for 123 and 7, but none for abc, -5 or an
        // empty value.
        EXPECT_EQ(AppRelauncher::isRelaunched(c.arguments), c.relaunched);
        EXPECT_EQ(AppRelauncher::previousInstance(c.arguments), c.previous);
    }
}

TEST(AppRelauncherWaitTest, WaitsForTheNamedProcessToEndWithinTheBound)
{
    // cat keeps a real pid alive for exactly as long as its standard input stays open.
    QProcess holder; // runs until its input closes
    holder.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(holder.waitForStarted());
    const QStringList arguments{"vantorel", AppRelauncher::markerArgument(holder.processId())};

    EXPECT_FALSE(AppRelauncher::processHasExited(holder.processId()));
    // A 50 ms bound ends while cat is still running, so the wait reports false.
    EXPECT_FALSE(AppRelauncher::waitForPreviousInstance(arguments, std::chrono::milliseconds(50)));
    holder.closeWriteChannel();
    EXPECT_TRUE(AppRelauncher::waitForPreviousInstance(arguments, std::chrono::seconds(30)));
    // Either sign that cat has ended is accepted here.
    EXPECT_TRUE(AppRelauncher::processHasExited(holder.processId()) || holder.state() == QProcess::NotRunning);
    // Without a marker there is no process to wait for, and the call returns true.
    EXPECT_TRUE(AppRelauncher::waitForPreviousInstance({"vantorel"}, std::chrono::seconds(30)));
    ASSERT_TRUE(holder.waitForFinished());
}

// A real relaunch of a small program that starts up like the application: the new
// instance carries the marker, waits for the old one to end, runs in the chosen
// language and does not relaunch again.
TEST(AppRelauncherProcessTest, RelaunchedInstanceWaitsForTheOldOneAndStartsOnce)
{
    TempHome home;
    const QString settingsPath = home.configHome() + QStringLiteral("/vantorel/settings.json");
    SettingsStore(settingsPath).setValue(QStringLiteral("uiLanguage"), QStringLiteral("ja"));
    const QString reportPath = home.home() + QStringLiteral("/report.txt");
    const auto reportLines = [&reportPath] {
        QFile file(reportPath);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    QProcessEnvironment environment = toolEnvironment();
    // The old instance runs with en_US while ja is saved, so its families differ and it
    // relaunches.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
    TestProcess oldInstance;
    oldInstance.setProcessEnvironment(environment);
    const QStringList arguments{"--report", reportPath, "--hold", "extra"};
    oldInstance.start(toolPath("vt-relaunch-probe"), arguments);
    ASSERT_TRUE(oldInstance.waitForStarted());
    const qint64 oldPid = oldInstance.processId();

    // The first report line comes from the old instance, before it hands over.
    ASSERT_TRUE(waitUntil([&] { return reportLines().size() >= 1; }))
        << oldInstance.errors().toStdString();
    const QMap<QString, QString> first = reportFields(reportLines().at(0));
    EXPECT_EQ(first.value("pid"), QString::number(oldPid));
    EXPECT_EQ(first.value("outcome"), "relaunched");
    EXPECT_EQ(first.value("language"), "en");
    EXPECT_EQ(first.value("LANGUAGE"), "en_US");
    // The old instance was not started with a marker, so it names no previous process.
    EXPECT_EQ(first.value("previous"), "none");
    EXPECT_EQ(first.value("args"), arguments.join(' '));
    EXPECT_EQ(oldInstance.state(), QProcess::Running); // held until its input closes

    // The new instance waits for the old one, which is held until its input closes.
    ASSERT_TRUE(waitUntil([&] { return reportLines().size() >= 2; }));
    // The second line is written by the new instance, naming the old pid while the old one is
    // still held.
    EXPECT_EQ(reportFields(reportLines().at(1)).value("waiting"), QString::number(oldPid));
    // Closing the input lets the old instance end, which releases the new one's wait.
    oldInstance.closeWriteChannel();
    ASSERT_TRUE(oldInstance.waitForFinished()) << describe(oldInstance.end());
    EXPECT_THAT(oldInstance.end(), ExitedWith(0));

    ASSERT_TRUE(waitUntil([&] { return reportLines().size() >= 3; }));
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(reportFields(lines.at(1)).value("pid"), reportFields(lines.at(2)).value("pid"));
    const QMap<QString, QString> second = reportFields(lines.at(2));
    EXPECT_NE(second.value("pid"), QString::number(oldPid));
    EXPECT_EQ(second.value("outcome"), "continued");
    EXPECT_EQ(second.value("language"), "ja");
    // The relaunched process runs in ja, with the ja_JP locale and LANGUAGE set to ja_JP.
    EXPECT_EQ(second.value("locale"), "ja_JP");
    EXPECT_EQ(second.value("LANGUAGE"), "ja_JP");
    EXPECT_EQ(second.value("previous"), "exited"); // it went on only after the old one had ended
    EXPECT_EQ(second.value("args"), arguments.join(' ') + ' ' + AppRelauncher::markerArgument(oldPid));
    // After the relaunch the stored override is the one-element list [ja].
    EXPECT_EQ(SettingsStore(settingsPath).value(QStringLiteral("AppleLanguages")), QJsonArray{"ja"});
}

} // namespace
