// Hosts the languages page (LanguagesView) the way the application does as far as a restart
// after a UI-language change goes, so tests (and people) can watch one under a
// real X server: the start-up language check, one instance per user, the
// session object, the quit path and the page's restart offer. Its restart
// starts this program again.
//
//   vt-languages-host --report FILE     start, or hand nothing over to the running host
//   vt-languages-host --choose CODE     the running host changes its UI language to CODE
//   vt-languages-host --quit            the running host takes its quit path
//
// The instance appends lines about itself to the report file:
//
//   pid=<pid> primary language=<process language> previous=<none|exited|running>
//   pid=<pid> offer <x> <y>      the restart offer is up; "立即重新启动" is at (x, y) on screen
//   pid=<pid> running-form       the offer came up in its running form
//
// A later process with arguments hands them to the instance and exits 0.
#include "mainwindow/languages/LanguageRelaunchPrompt.h"
#include "mainwindow/languages/LanguagesView.h"
#include "session/AppLanguagePreference.h"
#include "session/AppRelauncher.h"
#include "shell/LaunchArguments.h"
#include "session/CaptionState.h"
#include "platform/SingleInstance.h"
#include "shell/CaptionQuitSession.h"
#include "shell/QuitController.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

QString reportPath(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--report"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

void report(const QString& path, const QString& line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((QStringLiteral("pid=%1 ").arg(QCoreApplication::applicationPid()) + line + QLatin1Char('\n')).toUtf8());
}

QString previousState(const QStringList& arguments)
{
    const std::optional<qint64> pid = AppRelauncher::previousInstance(arguments);
    if (!pid)
        return QStringLiteral("none");
    return AppRelauncher::processHasExited(*pid) ? QStringLiteral("exited") : QStringLiteral("running");
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does first of all: an instance started by a relaunch
    // waits for the one that started it, which holds the single instance till it ends.
    const QStringList commandLine = LaunchArguments::commandLine(argc, argv);
    AppRelauncher::waitForPreviousInstance(commandLine);

    AppLanguagePreference::applyProcessLanguage();
    QApplication app(argc, argv);
    if (AppLanguagePreference::reconcileAtStart() == AppLanguagePreference::StartOutcome::Relaunched)
        std::_Exit(0);

    QStringList arguments = app.arguments();
    arguments.removeFirst();
    arguments.removeIf([](const QString& a) { return AppRelauncher::isRelaunched({a}); });
    const QString path = reportPath(arguments);

    SingleInstance instance(QStringLiteral("vt-languages-host"));
    switch (instance.claim(arguments)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        std::fprintf(stderr, "vt-languages-host: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "vt-languages-host: --report FILE is required to start\n");
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    report(path, QStringLiteral("primary language=%1 previous=%2")
                     .arg(AppLanguagePreference::processLanguage(), previousState(app.arguments())));

    CaptionState& state = CaptionState::shared();
    CaptionQuitSession quitSession(state);
    QuitController quit(quitSession, [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    LanguageRelaunchPrompt::setQuitAction([&quit] { quit.requestQuit(); });

    QWidget window;
    window.setWindowTitle(QStringLiteral("vt-languages-host"));
    window.resize(720, 520);
    auto* page = new LanguagesView(state, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    LanguageRelaunchPrompt* prompt = page->relaunchPrompt();
    window.move(0, 0);
    window.show();

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app, [&](const QStringList& received) {
        const qsizetype choose = received.indexOf(QStringLiteral("--choose"));
        if (choose >= 0 && choose + 1 < received.size())
            state.setUiLanguage(received.at(choose + 1));
        if (received.contains(QStringLiteral("--quit")))
            quit.requestQuit();
    });

    // Says where the offer's button is once the alert is on screen.
    QPointer<QMessageBox> reported;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        QMessageBox* alert = prompt->alert();
        if (!alert || alert == reported || !alert->windowHandle() || !alert->windowHandle()->isExposed())
            return;
        reported = alert;
        auto* now = alert->findChild<QPushButton*>(QStringLiteral("vt-language-relaunch-now"));
        if (!now) {
            report(path, QStringLiteral("running-form"));
            return;
        }
        const QPoint centre = now->mapToGlobal(now->rect().center());
        report(path, QStringLiteral("offer %1 %2").arg(centre.x()).arg(centre.y()));
    });
    watch.start(20);
    return app.exec();
}
