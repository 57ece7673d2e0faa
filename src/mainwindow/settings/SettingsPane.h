#pragma once
// The settings page: one scrolling form (13 px) of seven headed sections in a
// fixed order: 账号, 快捷键, 日历, 会议总结, 更新, 字幕窗, 常规. It keeps only
// its view state (typed e-mail and code, the open e-mail form, the hotkey
// change counter) and its launch-at-login controller, all new on every visit;
// everything else is read from and written to the session and the shell's
// controllers.
//
// While the launch-at-login controller holds an error the page shows the alert
// "无法更改登录启动设置" with that message; every way of closing it dismisses
// the error, so it comes back only with the next failure.
#include "mainwindow/settings/GeneralSettingsSection.h"
#include "mainwindow/settings/HotkeyBackend.h"
#include "mainwindow/settings/SettingsViewState.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AccountSection;
class CaptionSettingRow;
class CaptionWindowSection;
class HotkeySection;
class CaptionState;
class LaunchAtLoginController;

class QScrollArea;
class SettingsSection;
class SummarySettingsSection;
class UpdateSettingsSection;
class UpdaterController;

// What the page works with; empty members get the application's own.
struct SettingsPaneServices {
    // Makes the page's launch-at-login controller (LaunchAtLoginController::live()).
    std::function<LaunchAtLoginController*(QObject* parent)> launchAtLogin;
    // UpdaterController::shared() when null.
    UpdaterController* updater = nullptr;
    GeneralSettingsSection::Services general;
    // The global hotkey (HotkeyBackend::standard()) when empty.
    std::optional<HotkeyBackend> hotkey;
};

class SettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPane(CaptionState& state, SettingsPaneServices services = {}, QWidget* parent = nullptr);

    // A caption-window row for a choice control: accessible as one group
    // named `title` with the value `value` (both looked up already).
    static CaptionSettingRow* captionSetting(const QString& title, const QString& value, QWidget* content);

    SettingsViewState& viewState() { return m_view; }
    LaunchAtLoginController& launchAtLogin() const { return *m_launchAtLogin; }
    // Opens the records-folder dialog.
    void chooseTranscriptDir();

    QList<SettingsSection*> sections() const { return m_sections; }
    QScrollArea* scrollArea() const { return m_scroll; }
    AccountSection* account() const { return m_account; }
    SummarySettingsSection* summaries() const { return m_summaries; }
    UpdateSettingsSection* updates() const { return m_updates; }
    CaptionWindowSection* captionWindow() const { return m_captionWindow; }
    HotkeySection* hotkey() const { return m_hotkey; }
    GeneralSettingsSection* general() const { return m_general; }
    // The launch-at-login alert while it is open.
    QMessageBox* launchAtLoginAlert() const { return m_alert; }

private:
    void showLaunchAtLoginError();

    SettingsViewState m_view;
    LaunchAtLoginController* m_launchAtLogin;
    QScrollArea* m_scroll;
    QList<SettingsSection*> m_sections;
    AccountSection* m_account;
    SummarySettingsSection* m_summaries;
    UpdateSettingsSection* m_updates;
    CaptionWindowSection* m_captionWindow;
    HotkeySection* m_hotkey;
    GeneralSettingsSection* m_general;
    QPointer<QMessageBox> m_alert;
};
