#pragma once
// Updates come from the system's package manager: this program never looks for,
// downloads or installs a newer version of itself, and makes no network use.
// What remains are the two update switches of the settings page (kept in the
// settings, default off) and a "check for updates" command that says where
// updates come from. Main thread.
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SettingsStore;

class UpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
public:
    // Shows a short message to the user: a heading and an explanation.
    using Notice = std::function<void(const QString& heading, const QString& text)>;

    // The instance over SettingsStore::standard(), made on first use. It asks
    // standard() at every use, so it never keeps a store that was dropped
    // (SettingsStore::resetStandardForTesting).
    static UpdaterController& shared();

    // `notice` defaults to a small message box.
    explicit UpdaterController(SettingsStore& settings, Notice notice = {}, QObject* parent = nullptr);

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Kept only for the settings page: nothing is ever downloaded.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // A check may always be asked for (it only explains where updates come from).
    bool canCheckForUpdates() const { return true; }
    // Nothing is ever checked.
    std::optional<QDateTime> lastUpdateCheckDate() const { return std::nullopt; }

    // Tells the running version and that updates come with the system's packages.
    void checkForUpdates();

    // "Vantorel <version>": the application version, else the build's.
    static QString versionHeading();
    static QString explanation();

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged(bool on);
    void automaticallyDownloadsUpdatesChanged(bool on);

private:
    // `settings` null: SettingsStore::standard() at every use.
    UpdaterController(SettingsStore* settings, Notice notice, QObject* parent);

    SettingsStore& settings() const;
    bool flag(const QString& key) const;
    bool setFlag(const QString& key, bool on);

    SettingsStore* m_settings;
    Notice m_notice;
};
