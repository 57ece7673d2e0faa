/*
 * Connects the tray item to the caption session. The constructor reinstalls the global hotkey and
 * posts the onboarding when the settings do not say "onboarded". It then connects each session
 * signal that can change the tray's look to refresh(), which sets the icon and tooltip again from
 * MenuStatusFlags. The three status getters read the same flags whenever they are called.
 * showTrayItem() is called later to show the icon and run the delegate's launch check.
 */
#include "shell/VantorelApp.h"

#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "shell/AppDelegate.h"
#include "shell/BrandIcons.h"
#include "shell/GlobalHotkey.h"
#include "shell/MenuStatusFlags.h"
#include "shell/ShellLog.h"
#include "shell/TrayIconTint.h"

#include <QSystemTrayIcon>
#include <QTimer>

std::function<void()> VantorelApp::showOnboarding;
std::function<void()> VantorelApp::rerunOnboarding;

VantorelApp::VantorelApp(CaptionState& state, SettingsStore& settings, AppDelegate& delegate, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_delegate(delegate)
    , m_tray(std::make_unique<QSystemTrayIcon>())
{
    GlobalHotkey::reinstall();
    GlobalHotkey::watchActivation();

    if (!settings.boolean(QStringLiteral("onboarded")).value_or(false)) {
        // Posted with zero delay, so it runs only once the event loop turns. showOnboarding is
        // read at that moment, not now, so main() may still assign it after this constructor
        // returns.
        QTimer::singleShot(0, this, [] {
            if (showOnboarding)
                showOnboarding();
            else
                qCInfo(lcShell) << "no onboarding to show yet";
        });
    }

    m_tray->setObjectName(QStringLiteral("vt-status-item"));
    const auto signals_ = {&CaptionState::runningChanged,  &CaptionState::startingChanged,
                           &CaptionState::pausedChanged,   &CaptionState::translationPausedChanged,
                           &CaptionState::resumingChanged, &CaptionState::switchingMeetingLanguageChanged,
                           &CaptionState::audioStalledChanged, &CaptionState::silentTooLongChanged,
                           &CaptionState::uiLanguageChanged};
    // Each listed signal is connected to the argument-less refresh(), which reads all the flags
    // again rather than using the signal's value.
    for (auto signal : signals_)
        connect(&state, signal, this, &VantorelApp::refresh);
    connect(&TrayIconTint::shared(), &TrayIconTint::changed, this, &VantorelApp::refresh);
    // One refresh now, because the signals only report later changes.
    refresh();
}

VantorelApp::~VantorelApp() = default;

CaptionMenuStatus VantorelApp::menuStatus() const
{
    return MenuStatusFlags::of(m_state).status();
}

QString VantorelApp::menuStatusLabel() const
{
    return MenuStatusFlags::of(m_state).label();
}

QString VantorelApp::toolTip() const
{
    return MenuStatusFlags::of(m_state).toolTip();
}

void VantorelApp::refresh()
{
    const MenuStatusFlags flags = MenuStatusFlags::of(m_state);
    // Set again on every change: trays do not tint, so a new colour needs a new image.
    m_tray->setIcon(BrandIcons::templates()[flags.status()]);
    m_tray->setToolTip(flags.toolTip());
}

void VantorelApp::showTrayItem()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    else
        qCInfo(lcShell) << "no system tray: the main window is the way in";
    // The launch check runs whether or not a system tray exists.
    m_delegate.launchCheck();
}
