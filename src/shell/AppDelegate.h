#pragma once
// The application's life-cycle work: the end of launching (update stand-in,
// sign-in provider probe, the one-time opening of the main window), the
// arguments a launch brings (vantorel:// links, --toggle, a plain reopen) and
// bringing the main window to the front. Quitting is QuitController's.
//
// The main window and the onboarding are reached only through hooks that
// main() sets; while one is unset a call logs a line and shows nothing.
// One instance, made by the application; the static operations act on it.
// Main thread.
#include "foundation/MainSection.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class CaptionState;
class SettingsStore;
class QWidget;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Opens (creates or shows) the main window; set by main().
    static std::function<void()> openMainWindow;

    AppDelegate(CaptionState& state, SettingsStore& settings, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of the application, if one exists.
    static AppDelegate* instance();

    // Brings the main window to the front, optionally on `section`.
    static void enter(std::optional<MainSection> section = std::nullopt);
    // Closes the active window when it is an untitled window not named "main*"
    // (the tray panel).
    static void dismissMenuBarPopup();
    // The first top-level widget whose object name begins with "main".
    static QWidget* mainWindow();

    // "showDockIcon" / "showMainOnLaunch": true when missing or not a Boolean.
    bool showDockIcon() const;
    bool showMainOnLaunch() const;
    bool onboarded() const;

    // UpdaterController, the provider probe and the 2-second launch check.
    void applicationDidFinishLaunching();
    // Acts only on its first run: opens the main window when "showMainOnLaunch"
    // and "onboarded" are true, or when there is no tray to reach the
    // application through and "onboarded" is true.
    void launchCheck();
    bool launchShown() const { return m_launchShown; }

    // The arguments of a launch (this process's, or a later one's handed over),
    // program name excluded: vantorel:// links, --toggle, or none for a reopen.
    void handleArguments(const QStringList& arguments);
    // Every argument whose scheme is exactly "vantorel" goes to the sign-in
    // callback, then brings the main window forward; others are ignored.
    void openUrls(const QStringList& urls);
    // Brings the main window forward unless it is visible (always without a tray).
    void reopen();

    // Test seams: whether a system tray is there; what the session's sign-in
    // callback is (the session object's by default).
    void setTrayAvailableForTesting(std::function<bool()> probe) { m_trayAvailable = std::move(probe); }
    void setAuthCallbackForTesting(std::function<void(const QUrl&)> callback) { m_authCallback = std::move(callback); }

private:
    void enterSection(std::optional<MainSection> section);
    static void raise(QWidget* window);
    bool trayAvailable() const;
    bool flagOrTrue(const QString& key) const;

    CaptionState& m_state;
    SettingsStore& m_settings;
    bool m_launchShown = false;
    std::function<bool()> m_trayAvailable;
    std::function<void(const QUrl&)> m_authCallback;
};
