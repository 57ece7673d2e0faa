#pragma once
// A private Secret Service for system tests: a D-Bus session bus of this test
// process (dbus-daemon with a configuration that can activate nothing, so a
// stopped keyring stays stopped) and gnome-keyring-daemon on it, its login
// keyring created and unlocked with a test password under the current $HOME.
//
// The bus is started by the first start() in the process and kept until the
// application object is destroyed: GIO keeps its session-bus connection alive
// for good once libsecret has used it, so the process cannot move to another
// bus. DBUS_SESSION_BUS_ADDRESS points at it from then on. Each instance runs
// its own keyring daemon and stops it in its destructor; construct it after
// the TempHome that should hold the keyring files. Every test process has its
// own bus, so tests may run in parallel.
#include "support/TestProcess.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QByteArray>
#include <memory>
#include <optional>

class SecretServiceSession {
public:
    SecretServiceSession();
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    // Starts the bus and the keyring and waits until the Secret Service
    // answers with an unlocked default collection. False with error() set
    // when anything fails.
    bool start();
    // Stops only the keyring daemon and waits until its bus name is gone.
    bool stopKeyring();
    // Starts the keyring daemon again over the same home (items stored before
    // are still there).
    bool startKeyring();

    // What the stock client (secret-tool) sees under service/account, so tests
    // can check items independently of the code under test.
    std::optional<QByteArray> lookupWithSecretTool(const QString& service, const QString& account) const;
    int countItemsWithSecretTool(const QString& service, const QString& account) const;
    // An item made by the stock client (its own schema), as another program
    // or the user by hand would leave it.
    bool storeWithSecretTool(const QString& service, const QString& account, const QByteArray& secret) const;

    QString error() const { return m_error; }

private:
    bool fail(const QString& message);

    QTemporaryDir m_dir;
    std::unique_ptr<TestProcess> m_keyring;
    QString m_error;
};
