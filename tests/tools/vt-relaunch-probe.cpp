// Starts up the way the application does as far as the UI language goes, so
// tests can watch a real relaunch: waits for the instance that started it (if
// any), applies the process language, reconciles the saved choice (possibly
// starting a new instance of itself) and appends lines
// about this instance to the report file: when it starts waiting for the
// instance that started it,
//
//   pid=<pid> waiting=<pid of the previous instance>
//
// and when it has reconciled,
//
//   pid=<pid> outcome=<relaunched|continued> language=<process language>
//   locale=<default QLocale> LANGUAGE=<env> previous=<none|exited|running>
//   args=<arguments after the program, separated by spaces>
//
//   vt-relaunch-probe --report FILE [--hold] [ARG...]
//
// --hold: after starting a new instance, stays until its standard input closes
// before leaving, so a test can see the new instance wait for it.
#include "session/AppLanguagePreference.h"
#include "session/AppRelauncher.h"
#include "shell/LaunchArguments.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString previousState(const QStringList& arguments)
{
    const std::optional<qint64> pid = AppRelauncher::previousInstance(arguments);
    if (!pid)
        return QStringLiteral("none");
    return AppRelauncher::processHasExited(*pid) ? QStringLiteral("exited") : QStringLiteral("running");
}

bool appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write((line + QLatin1Char('\n')).toUtf8()) > 0;
}

// The report file of a command line, before the application object can parse it.
QString reportPath(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--report"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does first of all: an instance started by a relaunch
    // waits for the one that started it.
    const QStringList commandLine = LaunchArguments::commandLine(argc, argv);
    const QString waitReport = reportPath(commandLine);
    AppRelauncher::setExitWaiterForTesting([&waitReport](qint64 pid, std::chrono::milliseconds timeout) {
        appendLine(waitReport, QStringLiteral("pid=%1 waiting=%2").arg(::getpid()).arg(pid));
        return AppRelauncher::waitForExit(pid, timeout);
    });
    AppRelauncher::waitForPreviousInstance(commandLine);

    AppLanguagePreference::applyProcessLanguage();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("report"), QStringLiteral("Append a line about this instance to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("hold"), QStringLiteral("After a relaunch, leave when standard input closes.")});
    parser.addOption(AppRelauncher::markerOption());
    parser.addPositionalArgument(QStringLiteral("ARG"), QStringLiteral("Passed on to a new instance."));
    parser.process(app);
    const QString report = parser.value(QStringLiteral("report"));
    if (report.isEmpty()) {
        QTextStream(stderr) << "--report FILE is required\n";
        return 2;
    }

    const QStringList arguments = QCoreApplication::arguments();
    const auto outcome = AppLanguagePreference::reconcileAtStart();
    const bool relaunched = outcome == AppLanguagePreference::StartOutcome::Relaunched;
    const QString line = QStringLiteral("pid=%1 outcome=%2 language=%3 locale=%4 LANGUAGE=%5 previous=%6 args=%7")
                             .arg(QCoreApplication::applicationPid())
                             .arg(relaunched ? QStringLiteral("relaunched") : QStringLiteral("continued"))
                             .arg(AppLanguagePreference::processLanguage(), QLocale().name(),
                                  qEnvironmentVariable("LANGUAGE"), previousState(arguments),
                                  arguments.mid(1).join(QLatin1Char(' ')));
    if (!appendLine(report, line))
        return 1;
    if (relaunched) {
        if (parser.isSet(QStringLiteral("hold"))) {
            while (std::fgetc(stdin) != EOF) {
            }
        }
        std::_Exit(0);
    }
    return 0;
}
