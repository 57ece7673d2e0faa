#include "mainwindow/settings/UpdateSettingsSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/settings/SettingsSection.h"
#include "shell/UpdaterController.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

UpdateSettingsSection::UpdateSettingsSection(UpdaterController& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(&updater)
    , m_checks(new VTNativeSwitch(L10n::tr(QStringLiteral("自动检查更新"))))
    , m_downloads(new VTNativeSwitch(L10n::tr(QStringLiteral("自动下载并在下次启动时安装"))))
    , m_check(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("检查更新…"))))
    , m_lastCheck(settingsText(VTColor::textSecondary()))
    , m_version(settingsText(VTColor::textTertiary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    for (VTNativeSwitch* control : {m_checks, m_downloads}) {
        control->setControlSize(VTControlSize::Small);
        column->addWidget(control);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_check);
    row->addStretch(1);
    row->addWidget(m_lastCheck);
    column->addLayout(row);
    m_version->setText(versionText());
    column->addWidget(m_version);

    connect(m_checks, &VTNativeSwitch::changed, this, [this](bool on) {
        if (m_updater)
            m_updater->setAutomaticallyChecksForUpdates(on);
        showState();
    });
    connect(m_downloads, &VTNativeSwitch::changed, this, [this](bool on) {
        if (m_updater)
            m_updater->setAutomaticallyDownloadsUpdates(on);
        showState();
    });
    connect(m_check, &VTButton::clicked, this, [this] {
        if (m_updater && m_updater->canCheckForUpdates())
            m_updater->checkForUpdates();
    });
    connect(&updater, &UpdaterController::automaticallyChecksForUpdatesChanged, this, &UpdateSettingsSection::showState);
    connect(&updater, &UpdaterController::automaticallyDownloadsUpdatesChanged, this,
            &UpdateSettingsSection::showState);
    showState();
}

QString UpdateSettingsSection::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return L10n::tr(QStringLiteral("当前版本 %@"), {version.isEmpty() ? QStringLiteral("?") : version});
}

void UpdateSettingsSection::showState()
{
    if (!m_updater)
        return;
    const bool checks = m_updater->automaticallyChecksForUpdates();
    m_checks->setChecked(checks);
    m_downloads->setChecked(m_updater->automaticallyDownloadsUpdates());
    m_downloads->setEnabled(checks);
    m_check->setEnabled(m_updater->canCheckForUpdates());
    const std::optional<QDateTime> last = m_updater->lastUpdateCheckDate();
    m_lastCheck->setVisible(last.has_value());
    if (last)
        m_lastCheck->setText(L10n::tr(QStringLiteral("上次检查：%@"), {QLocale().toString(*last, QLocale::ShortFormat)}));
}
