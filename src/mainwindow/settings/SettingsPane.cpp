/*
 * Builds the settings page and owns its launch-at-login alert. The constructor lays the sections
 * out one under another in a single form inside a scroll area. The account and hotkey sections
 * share the page's own view state, and every empty member of the services falls back to the
 * application's own. The launch-at-login controller is made in the initialiser list because the
 * general section is handed it later in the body. The controller's error signal drives
 * showLaunchAtLoginError, which opens, updates or closes one alert.
 */
#include "mainwindow/settings/SettingsPane.h"

#include "calendar/views/DesktopCalendarSettingsRow.h"
#include "foundation/L10n.h"
#include "mainwindow/common/PageScrollArea.h"
#include "mainwindow/settings/AccountSection.h"
#include "mainwindow/settings/CaptionSettingRow.h"
#include "mainwindow/settings/CaptionWindowSection.h"
#include "mainwindow/settings/HotkeySection.h"
#include "mainwindow/settings/SettingsSection.h"
#include "mainwindow/settings/SummarySettingsSection.h"
#include "mainwindow/settings/UpdateSettingsSection.h"
#include "session/CaptionState.h"
#include "shell/LaunchAtLoginController.h"
#include "shell/UpdaterController.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsPane::SettingsPane(CaptionState& state, SettingsPaneServices services, QWidget* parent)
    : QWidget(parent)
    , m_launchAtLogin(services.launchAtLogin ? services.launchAtLogin(this) : LaunchAtLoginController::live(this))
{
    auto* form = new QWidget;
    QFont body = form->font();
    body.setPixelSize(13);
    form->setFont(body);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(32, 4, 32, 24);
    column->setSpacing(18);
    // The form goes to vtPageScrollArea together with the pane; the scroll area it returns is what
    // scrollArea() hands out.
    m_scroll = vtPageScrollArea(this, form);

    // Looks the title up, records the section in m_sections and adds it to the column, so
    // sections() lists them in the order they appear on screen.
    const auto section = [&](const char* title) {
        auto* s = new SettingsSection(L10n::tr(QString::fromUtf8(title)));
        m_sections.append(s);
        column->addWidget(s);
        return s;
    };
    m_account = new AccountSection(state, m_view);
    section("账号")->addRow(m_account);
    // A hotkey backend left empty in the services means the standard one.
    m_hotkey = new HotkeySection(state, m_view, services.hotkey ? *services.hotkey : HotkeyBackend::standard());
    section("快捷键")->addRow(m_hotkey);
    section("日历")->addRow(new DesktopCalendarSettingsRow(state.calendarCoordinator()));
    m_summaries = new SummarySettingsSection(state);
    section("会议总结")->addRow(m_summaries);
    m_updates = new UpdateSettingsSection(services.updater ? *services.updater : UpdaterController::shared());
    section("更新")->addRow(m_updates);
    m_captionWindow = new CaptionWindowSection(state);
    section("字幕窗")->addRow(m_captionWindow);
    // The general section is given the controller made above. The services arrive by value, so
    // their general part can be moved out.
    m_general = new GeneralSettingsSection(state, *m_launchAtLogin, std::move(services.general));
    section("常规")->addRow(m_general);
    // The stretch keeps the sections packed at the top when the page is taller than the form.
    column->addStretch(1);

    connect(m_launchAtLogin, &LaunchAtLoginController::errorMessageChanged, this,
            &SettingsPane::showLaunchAtLoginError);
    // Called once here so that an error the controller already holds is shown at once, not only
    // after the next change.
    showLaunchAtLoginError();
}

CaptionSettingRow* SettingsPane::captionSetting(const QString& title, const QString& value, QWidget* content)
{
    return new CaptionSettingRow(title, value, content);
}

void SettingsPane::chooseTranscriptDir()
{
    m_general->chooseTranscriptDir();
}

void SettingsPane::showLaunchAtLoginError()
{
    const std::optional<QString> message = m_launchAtLogin->errorMessage();
    // With no error left, an open alert is closed; WA_DeleteOnClose then deletes it and the
    // QPointer clears.
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // While an alert is open, only its message is replaced, so a second failure never stacks a
    // second alert.
    if (m_alert) {
        m_alert->setInformativeText(*message);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vantorel"),
                                  L10n::tr(QStringLiteral("无法更改登录启动设置")), QMessageBox::NoButton, this);
    // m_alert is a QPointer, so it becomes null once the alert deletes itself, and the next error
    // builds a new one.
    m_alert = alert;
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(*message);
    // The system's message is shown as it is, never read as markup.
    if (auto* info = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        info->setTextFormat(Qt::PlainText);
    QPushButton* ok = alert->addButton(L10n::tr(QStringLiteral("好")), QMessageBox::AcceptRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and opened with open(), so only this window is blocked and the call returns at
    // once.
    alert->setWindowModality(Qt::WindowModal);
    // Every way the alert goes away (the button, Escape, the window's close) ends here.
    connect(alert, &QMessageBox::finished, this, [this] {
        if (m_launchAtLogin)
            m_launchAtLogin->dismissError();
    });
    alert->open();
}
