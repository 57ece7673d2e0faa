/*
 * Ties the application's start, its launch arguments and the raising of the main window to the
 * caption session and the settings store. The one live delegate sits in a file-level pointer, so
 * the static entry points (enter, and through it the shell hooks) can reach it without a
 * reference. Opening the main window goes through enterSection: it picks the section, closes the
 * tray panel, then raises an existing window or asks the openMainWindow hook to create one. After
 * launching, a single delayed check decides once whether the window opens or the application rests
 * in the tray.
 */
#include "shell/AppDelegate.h"

#include "foundation/ui/VTAppearance.h"
#include "platform/SettingsStore.h"
#include "session/AppRelauncher.h"
#include "session/CaptionState.h"
#include "shell/ShellLog.h"
#include "shell/UpdaterController.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {
// Set by the constructor and cleared only by the destructor of that same instance, so an older
// delegate's destruction never clears a newer one.
AppDelegate* g_instance = nullptr;
constexpr int launchCheckDelayMs = 2000;
constexpr int raiseAgainDelayMs = 200;
const QString scheme = QStringLiteral("vantorel");
} // namespace

// Empty until main() sets it; enterSection then only logs.
std::function<void()> AppDelegate::openMainWindow;

AppDelegate::AppDelegate(CaptionState& state, SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
{
    g_instance = this;
}

AppDelegate::~AppDelegate()
{
    if (g_instance == this)
        g_instance = nullptr;
}

AppDelegate* AppDelegate::instance()
{
    return g_instance;
}

// value_or(true) makes a missing or non-Boolean setting read as true; "onboarded" instead defaults
// to false.
bool AppDelegate::flagOrTrue(const QString& key) const
{
    return m_settings.boolean(key).value_or(true);
}

bool AppDelegate::showDockIcon() const
{
    return flagOrTrue(QStringLiteral("showDockIcon"));
}

bool AppDelegate::showMainOnLaunch() const
{
    return flagOrTrue(QStringLiteral("showMainOnLaunch"));
}

bool AppDelegate::onboarded() const
{
    return m_settings.boolean(QStringLiteral("onboarded")).value_or(false);
}

bool AppDelegate::trayAvailable() const
{
    // The test seam, when set, replaces the system's tray probe.
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

QWidget* AppDelegate::mainWindow()
{
    // Goes by object name in the order Qt lists top-level widgets, so the first match wins.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName().startsWith(QLatin1String("main")))
            return widget;
    }
    return nullptr;
}

void AppDelegate::dismissMenuBarPopup()
{
    QWidget* active = QApplication::activeWindow();
    // An untitled window not named "main*" is taken for the tray panel; the main window and titled
    // dialogs stay open.
    if (active && active->windowTitle().isEmpty() && !active->objectName().startsWith(QLatin1String("main")))
        active->close();
}

void AppDelegate::enter(std::optional<MainSection> section)
{
    if (g_instance)
        g_instance->enterSection(section);
    else
        qCInfo(lcShell) << "no application delegate: the main window cannot be shown";
}

void AppDelegate::raise(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::enterSection(std::optional<MainSection> section)
{
    // The section is set before the window is raised or created, so it opens on that section.
    if (section)
        m_state.setMainSection(*section);
    dismissMenuBarPopup();
    if (QWidget* window = mainWindow()) {
        raise(window);
        return;
    }
    if (!openMainWindow) {
        qCInfo(lcShell) << "no main window to show yet";
        return;
    }
    openMainWindow();
    // A window just made by the hook is looked up and raised again 200 ms later; if it still
    // cannot be found, nothing more happens.
    QTimer::singleShot(raiseAgainDelayMs, this, [] {
        if (QWidget* window = mainWindow())
            raise(window);
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    // No Dock on Linux: showDockIcon() is kept for the settings page only.
    UpdaterController::shared();
    VTAppearance::shared(); // Qt's own controls take the desktop's light or dark before a window shows
    m_state.probeProviders();
    // The check runs 2 s after launch on this object's thread, and is dropped if the delegate is
    // destroyed first.
    QTimer::singleShot(launchCheckDelayMs, this, [this] { launchCheck(); });
}

void AppDelegate::launchCheck()
{
    if (m_launchShown)
        return;
    // Marked before the onboarding test, so a launch that is not yet onboarded never opens the
    // window from here later.
    m_launchShown = true;
    if (!onboarded())
        return;
    // Without a tray the main window is the only way into the application.
    if (showMainOnLaunch() || !trayAvailable()) {
        qCInfo(lcShell) << "launch: the main window opens";
        enter();
    } else {
        qCInfo(lcShell) << "launch: resting in the tray";
    }
}

void AppDelegate::handleArguments(const QStringList& arguments)
{
    QStringList urls;
    bool toggle = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--toggle"))
            toggle = true;
        else if (argument.contains(QLatin1String("://")))
            urls.append(argument);
        else if (!AppRelauncher::isRelaunched({argument}))
            qCInfo(lcShell) << "ignored argument" << argument.left(64);
    }
    if (toggle) {
        qCInfo(lcShell) << "toggle requested";
        m_state.toggle();
    }
    if (!urls.isEmpty())
        openUrls(urls);
    // A reopen happens only when there was neither a toggle nor a link.
    if (!toggle && urls.isEmpty())
        reopen();
}

void AppDelegate::openUrls(const QStringList& urls)
{
    for (const QString& text : urls) {
        // Compared exactly: QUrl would fold the scheme's letter case.
        if (!text.startsWith(scheme + QLatin1Char(':')))
            continue;
        const QUrl url(text);
        qCInfo(lcShell) << "sign-in link received";
        if (m_authCallback)
            m_authCallback(url);
        else
            m_state.handleAuthCallback(url);
        // Each accepted link brings the window forward once.
        enter();
    }
}

void AppDelegate::reopen()
{
    QWidget* window = mainWindow();
    // Without a tray the window is entered even when visible, since it is the only way into the
    // application.
    if (!window || !window->isVisible() || !trayAvailable())
        enter();
}
