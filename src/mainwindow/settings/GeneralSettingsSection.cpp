/*
 * Builds the general settings rows and keeps them in step with the session's settings, the
 * launch-at-login controller and the session's running and starting state. Both switches write
 * through on each change. The folder row re-reads the path from the settings on every refresh, so
 * refreshFolder runs at construction, on each show and on each running or starting change.
 * storeFolder sets m_changedWhileLive only when the resolved folder really changes during a live
 * session, and refreshFolder clears it once nothing is live, which is what shows and hides the
 * note.
 */
#include "mainwindow/settings/GeneralSettingsSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/SettingsSection.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/preferences/TranscriptFolder.h"
#include "shell/LaunchAtLoginController.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString showMainKey = QStringLiteral("showMainOnLaunch");
const QString folderKey = QStringLiteral("transcriptDir");
} // namespace

GeneralSettingsSection::GeneralSettingsSection(CaptionState& state, LaunchAtLoginController& launchAtLogin,
                                               Services services, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_launchAtLogin(&launchAtLogin)
    , m_services(std::move(services))
    , m_launch(new VTNativeSwitch(L10n::tr(QStringLiteral("登录时自动启动"))))
    , m_showMain(new VTNativeSwitch(L10n::tr(QStringLiteral("启动时显示主窗口"))))
    , m_path(new ElidedLabel(QString(), VTColor::textSecondary()))
    , m_open(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("打开文件夹"))))
    , m_change(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("更改…"))))
    , m_note(new VTLabel(L10n::tr(QStringLiteral("本次记录仍保存在原文件夹，新位置从下一次开始字幕时生效。")),
                         VTColor::warning()))
{
    // An unset opener falls back to the desktop's handler, so the open button never calls an empty
    // std::function.
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    for (VTNativeSwitch* control : {m_launch, m_showMain}) {
        control->setControlSize(VTControlSize::Small);
        column->addWidget(control);
    }

    m_launch->setChecked(launchAtLogin.isEnabled());
    // m_launchAtLogin is a QPointer, so once the controller is gone the switch stops writing to
    // it.
    connect(m_launch, &VTNativeSwitch::changed, this, [this](bool on) {
        if (m_launchAtLogin)
            m_launchAtLogin->setEnabled(on);
    });
    // Changes made elsewhere flow back into the switch, so it keeps showing the controller's
    // state.
    connect(&launchAtLogin, &LaunchAtLoginController::isEnabledChanged, m_launch, &VTNativeSwitch::setChecked);

    // No stored value counts as on, and the setting is only written when the switch is flipped.
    m_showMain->setChecked(state.settings().boolean(showMainKey).value_or(true));
    connect(m_showMain, &VTNativeSwitch::changed, this, [this](bool on) {
        if (m_state)
            m_state->settings().setValue(showMainKey, on);
    });

    QFont caption = font();
    caption.setPixelSize(11);
    m_path->setFont(caption);
    auto* folder = new QWidget;
    auto* folderRow = new QHBoxLayout(folder);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(8);
    // Stretch 1 gives the path all the spare width, so the elided label shortens while the two
    // buttons keep their size.
    folderRow->addWidget(m_path, 1);
    folderRow->addWidget(m_open);
    folderRow->addWidget(m_change);
    column->addWidget(settingsLabelledRow(L10n::tr(QStringLiteral("会议记录保存位置")), folder));
    connect(m_open, &VTButton::clicked, this, [this] { openFolder(recordsFolder(), m_services.openUrl); });
    connect(m_change, &VTButton::clicked, this, &GeneralSettingsSection::chooseTranscriptDir);

    m_note->setFont(caption);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    for (auto changed : {&CaptionState::runningChanged, &CaptionState::startingChanged})
        connect(&state, changed, this, &GeneralSettingsSection::refreshFolder);
    refreshFolder();
}

QString GeneralSettingsSection::recordsFolder() const
{
    return m_state ? TranscriptFolder::path(m_state->settings()) : TranscriptFolder::defaultPath();
}

void GeneralSettingsSection::openFolder(const QString& folder, const std::function<bool(const QUrl&)>& openUrl)
{
    QDir().mkpath(folder); // a failure is ignored: the file manager says what is wrong
    openUrl(QUrl::fromLocalFile(folder));
}

void GeneralSettingsSection::chooseTranscriptDir()
{
    // A second click while the dialog is open brings that dialog forward instead of opening
    // another. m_dialog turns null by itself once WA_DeleteOnClose deletes the closed dialog.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(window(), L10n::tr(QStringLiteral("选择会议记录文件夹")), recordsFolder());
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !m_services.nativeFolderDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, L10n::tr(QStringLiteral("选择")));
    dialog->setWindowModality(Qt::WindowModal);
    // Only an accepted, non-empty choice is stored, after cleanPath has normalised it (a trailing
    // separator or a ".." segment is removed). Cancelling leaves the setting untouched.
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty() && !chosen.first().isEmpty())
            storeFolder(QDir::cleanPath(chosen.first()));
    });
    dialog->open();
}

void GeneralSettingsSection::storeFolder(const QString& path)
{
    if (!m_state)
        return;
    // The folder is compared as resolved before and after, not as the raw path, so choosing the
    // current folder again does not raise the note.
    const QString before = recordsFolder();
    m_state->settings().setValue(folderKey, path);
    if (recordsFolder() != before && (m_state->running() || m_state->starting()))
        m_changedWhileLive = true;
    refreshFolder();
}

void GeneralSettingsSection::showEvent(QShowEvent* event)
{
    // The settings may change while the section is hidden, so the path is read again every time
    // the section is shown.
    QWidget::showEvent(event);
    refreshFolder();
}

void GeneralSettingsSection::refreshFolder()
{
    m_path->setFullText(recordsFolder());
    const bool live = m_state && (m_state->running() || m_state->starting());
    // Clearing the flag as soon as no session runs or starts makes the note vanish when the
    // session ends, and it does not come back with the next session.
    if (!live)
        m_changedWhileLive = false;
    m_note->setVisible(m_changedWhileLive);
}
