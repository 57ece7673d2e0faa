/*
 * Keeps the two update preferences in the settings store and answers an update check with a notice
 * that gives the version and an explanation. Both flags read as false when unset; setting one
 * always writes the store but signals only a real change. The notice defaults to a non-modal
 * message box, and callers can pass their own notice and settings store.
 */
#include "shell/UpdaterController.h"

#include "foundation/L10n.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QMessageBox>

namespace {

const QString checksKey = QStringLiteral("automaticallyChecksForUpdates");
const QString downloadsKey = QStringLiteral("automaticallyDownloadsUpdates");

void showMessageBox(const QString& heading, const QString& text)
{
    // open() shows the box without a nested event loop, and WA_DeleteOnClose frees it once it is
    // closed.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantorel"), heading, QMessageBox::Ok);
    box->setInformativeText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

UpdaterController& UpdaterController::shared()
{
    // A null store means the standard store is used, looked up on each access through settings().
    static UpdaterController* instance = new UpdaterController(nullptr, {}, qApp);
    return *instance;
}

UpdaterController::UpdaterController(SettingsStore& settings, Notice notice, QObject* parent)
    : UpdaterController(&settings, std::move(notice), parent)
{
}

UpdaterController::UpdaterController(SettingsStore* settings, Notice notice, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_notice(notice ? std::move(notice) : Notice(&showMessageBox))
{
}

SettingsStore& UpdaterController::settings() const
{
    return m_settings ? *m_settings : SettingsStore::standard();
}

bool UpdaterController::flag(const QString& key) const
{
    return settings().boolean(key).value_or(false);
}

bool UpdaterController::setFlag(const QString& key, bool on)
{
    // Compared before writing, so setting false over an unset key still writes false but reports
    // no change.
    const bool changed = flag(key) != on;
    settings().setValue(key, on);
    return changed;
}

bool UpdaterController::automaticallyChecksForUpdates() const
{
    return flag(checksKey);
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    if (setFlag(checksKey, on))
        Q_EMIT automaticallyChecksForUpdatesChanged(on);
}

bool UpdaterController::automaticallyDownloadsUpdates() const
{
    return flag(downloadsKey);
}

void UpdaterController::setAutomaticallyDownloadsUpdates(bool on)
{
    if (setFlag(downloadsKey, on))
        Q_EMIT automaticallyDownloadsUpdatesChanged(on);
}

QString UpdaterController::versionHeading()
{
    QString version = QCoreApplication::applicationVersion();
    // Falls back to the build-time version when the application has not set one.
    if (version.isEmpty())
        version = QStringLiteral(VANTOREL_VERSION);
    return QStringLiteral("Vantorel ") + version;
}

QString UpdaterController::explanation()
{
    return L10n::tr(QStringLiteral("Vantorel 随系统软件包更新，不会自行下载或安装。"));
}

void UpdaterController::checkForUpdates()
{
    // checkForUpdates only shows the version and the explanation; nothing else happens here.
    m_notice(versionHeading(), explanation());
}
