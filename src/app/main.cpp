// The vantorel application.
//
//   vantorel                 start, or bring the running instance's main window forward
//   vantorel --toggle        start or stop captions in the running instance
//   vantorel vantorel://...  hand a sign-in link to the running instance
//   vantorel --desktop-entry print the desktop entry for this program and exit
#include "mainwindow/MainWindow.h"
#include "mainwindow/languages/LanguageRelaunchPrompt.h"
#include "onboarding/OnboardingController.h"
#include "platform/HeapTrim.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "session/AppLanguagePreference.h"
#include "session/AppRelauncher.h"
#include "session/CaptionState.h"
#include "session/preferences/TranscriptFolder.h"
#include "session/transcript/TranscriptWriter.h"
#include "shell/AppDelegate.h"
#include "shell/AppShellHooks.h"
#include "shell/BrandIcons.h"
#include "shell/CaptionQuitSession.h"
#include "shell/CaptionSuspendSession.h"
#include "shell/DesktopEntry.h"
#include "shell/LaunchArguments.h"
#include "shell/LogindDelayGuard.h"
#include "shell/LogoutCommit.h"
#include "shell/QuitController.h"
#include "shell/SessionEndWait.h"
#include "shell/ShellLog.h"
#include "shell/TerminationSignals.h"
#include "shell/VantorelApp.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/TrayPanelHost.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/CaptionPanelSurfaces.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The arguments a launch brings: the program's own, the relaunch marker dropped.
QStringList launchArguments(QStringList own)
{
    own.removeIf([](const QString& a) { return AppRelauncher::isRelaunched({a}); });
    return own;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--desktop-entry") == 0) {
        std::fputs(DesktopEntry::text(executablePath()).toUtf8().constData(), stdout);
        return 0;
    }

    // Freed memory goes back to the system as it is freed: each caption
    // session builds and frees a speech decoder of about 100 MB.
    HeapTrim::keepReleaseBoundsFixed();

    // 1. One instance per user: a later launch hands its arguments over and
    // leaves before it reads the settings (however large they are) or writes
    // anything. An instance started by a relaunch first lets the one that
    // started it go.
    // Qt's own options (a restored login's "-session <id>", "-platform", ...)
    // are left in argv for the application object and are neither handed over
    // nor acted on.
    const QStringList line = LaunchArguments::commandLine(argc, argv);
    const QStringList own = LaunchArguments::own(line);
    if (AppRelauncher::isRelaunched(own))
        AppRelauncher::waitForPreviousInstance(own);
    const QStringList arguments = launchArguments(own);
    // A login the session manager restores while the program already runs
    // (started first by its autostart entry) asks nothing of it: unlike a
    // plain start, it does not bring the main window forward.
    const bool restoredLogin = arguments.isEmpty() && LaunchArguments::restoresSession(line);
    SingleInstance instance;
    switch (instance.handOver(arguments, restoredLogin ? SingleInstance::Handing::nothing
                                                       : SingleInstance::Handing::arguments)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        // Never a second instance beside a running one that did not answer.
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }

    // 2. The saved UI language against the one this process runs in.
    AppLanguagePreference::applyProcessLanguage();
    QApplication app(argc, argv);
    if (AppLanguagePreference::reconcileAtStart() == AppLanguagePreference::StartOutcome::Relaunched)
        std::_Exit(0);
    if (!instance.startListening()) {
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(instance.errorString()));
        return 1;
    }

    // 3. The application.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorel"));
    // A window without a title of its own is named after the product, not the
    // program file ("vantorel").
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QApplication::setWindowIcon(BrandIcons::appImage());
    if (!DesktopEntry::install(executablePath()))
        qCWarning(lcShell) << "the desktop entry for vantorel:// links could not be installed";
    // What a save cut short by a crash or a kill left in the records folder:
    // the only copy of a meeting is given back as a record.
    TranscriptWriter::sweepInBackground(TranscriptFolder::path(SettingsStore::standard()));

    CaptionState& state = CaptionState::shared();
    state.setShell(std::make_shared<AppShellHooks>());
    CaptionPanelSurfaces::install(state, CaptionPanelController::shared());
    AppDelegate delegate(state, SettingsStore::standard());
    AppDelegate::openMainWindow = [] { MainWindow::present(CaptionState::shared()); };
    VantorelApp::showOnboarding = [] { OnboardingController::shared().show(); };
    VantorelApp::rerunOnboarding = [] { OnboardingController::shared().rerun(); };

    CaptionQuitSession quitSession(state);
    QuitController quit(quitSession, [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    TerminationSignals signals_;
    QObject::connect(&signals_, &TerminationSignals::received, &quit, [&quit](int) { quit.requestQuit(); });
    // The desktop session's end: the session manager's log-out, and logind's
    // shutdown and sleep, each after the record is written (bounded).
    SessionEndWait sessionEnd(quitSession);
    LogoutCommit logout(sessionEnd);
    logout.install(app);
    CaptionSuspendSession suspendSession(state);
    LogindDelayGuard logind(quitSession, suspendSession, sessionEnd);
    QObject::connect(&state, &CaptionState::runningChanged, &logind, &LogindDelayGuard::sessionChanged);
    QObject::connect(&state, &CaptionState::startingChanged, &logind, &LogindDelayGuard::sessionChanged);
    // "立即重新启动" on the languages page, once the new instance has started.
    LanguageRelaunchPrompt::setQuitAction([&quit] { quit.requestQuit(); });

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, &AppDelegate::handleArguments);

    VantorelApp vantorel(state, SettingsStore::standard(), delegate);
    // The tray panel: a click on the icon opens it; its "退出" takes the same quit path.
    TrayPanelServices panelServices;
    panelServices.requestQuit = [&quit] { quit.requestQuit(); };
    TrayPanelHost trayPanel(new MenuContent(state, TrayPanelServices::standard(std::move(panelServices))),
                            vantorel.trayIcon());
    delegate.applicationDidFinishLaunching();
    QTimer::singleShot(0, &vantorel, [&] {
        vantorel.showTrayItem();
        if (!arguments.isEmpty())
            delegate.handleArguments(arguments);
    });
    return app.exec();
}
