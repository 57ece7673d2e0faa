/*
 * Lays out the update rows: two switches fixed off and disabled, the updater's explanation, a
 * button that asks the updater to check when it still exists, and the version line. Nothing here
 * reads state from the updater, so the switches never change after construction.
 */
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
#include <QVBoxLayout>

UpdateSettingsSection::UpdateSettingsSection(UpdaterController& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(&updater)
    , m_checks(new VTNativeSwitch(L10n::tr(QStringLiteral("自动检查更新"))))
    , m_downloads(new VTNativeSwitch(L10n::tr(QStringLiteral("自动下载并在下次启动时安装"))))
    , m_check(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("检查更新…"))))
    , m_note(settingsText(VTColor::textSecondary(), 11, UpdaterController::explanation()))
    , m_version(settingsText(VTColor::textTertiary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    // Both switches get the same treatment: small, unchecked and disabled, so the user cannot
    // toggle them.
    for (VTNativeSwitch* control : {m_checks, m_downloads}) {
        control->setControlSize(VTControlSize::Small);
        control->setChecked(false);
        control->setEnabled(false);
        column->addWidget(control);
    }
    column->addWidget(m_note);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_check);
    row->addStretch(1);
    column->addLayout(row);
    m_version->setText(versionText());
    column->addWidget(m_version);

    connect(m_check, &VTButton::clicked, this, [this] {
        // m_updater is a QPointer, so a click after the controller is gone does nothing.
        if (m_updater)
            m_updater->checkForUpdates();
    });
}

QString UpdateSettingsSection::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // The version fills the %@ placeholder; an empty application version gives "当前版本 ?".
    return L10n::tr(QStringLiteral("当前版本 %@"), {version.isEmpty() ? QStringLiteral("?") : version});
}
