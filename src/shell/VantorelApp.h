#pragma once
// The application object: the global hotkey, the first-run onboarding and the
// tray item whose icon and tooltip follow the caption session. A click on the
// icon opens the tray panel (TrayPanelHost, made by main()). Main thread.
#include "shell/CaptionMenuStatus.h"

#include <QObject>
#include <functional>
#include <memory>

class AppDelegate;
class CaptionState;
class SettingsStore;
class QSystemTrayIcon;

class VantorelApp : public QObject {
    Q_OBJECT
public:
    // Shows the first-run onboarding; set by main().
    static std::function<void()> showOnboarding;
    // Discards the first-run window, whatever page it is on, and shows a new one
    // from its first page (the help page's link); set by main().
    static std::function<void()> rerunOnboarding;

    // Installs the hotkey, posts the onboarding when "onboarded" is not true.
    VantorelApp(CaptionState& state, SettingsStore& settings, AppDelegate& delegate, QObject* parent = nullptr);
    ~VantorelApp() override;

    CaptionMenuStatus menuStatus() const;
    QString menuStatusLabel() const;
    QString toolTip() const;

    // Shows the tray item (when a tray host is there), then runs the launch check.
    void showTrayItem();
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }

private:
    void refresh();

    CaptionState& m_state;
    AppDelegate& m_delegate;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
