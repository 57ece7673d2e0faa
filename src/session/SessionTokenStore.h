#pragma once
// The session token of the translation service, kept in the desktop keyring
// (service "Vantorel", account "session-token").
//
// The token is never written to the settings or any other file. When the
// keyring refuses a write, the token is kept in memory for the rest of this
// run (later loads return it and retry the write) and status() says so, so
// the sign-in controls can tell the user it will not survive a restart.
// A token that earlier versions kept in the user default "sessionToken" is
// moved into the keyring at load and then removed from the settings.
//
// Safe to call from any thread.
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

#include <QMutex>
#include <QString>
#include <optional>

class SessionTokenStore {
public:
    enum class Status {
        Ok,
        // The keyring could not be read (no Secret Service, or locked): an empty
        // token then means "unknown", not "signed out".
        KeyringUnavailable,
        // The latest token could not be written to the keyring; it lives in
        // memory only and is lost when the application quits.
        NotSaved,
    };

    struct Loaded {
        QString token;
        Status status = Status::Ok;
        bool signedOut() const { return token.isEmpty() && status != Status::KeyringUnavailable; }
    };

    explicit SessionTokenStore(SecretStore& secrets);
    SessionTokenStore(const SessionTokenStore&) = delete;
    SessionTokenStore& operator=(const SessionTokenStore&) = delete;

    // The instance over the desktop keyring.
    static SessionTokenStore& shared();
    static SecretKey itemKey();
    static QString legacyDefaultsKey(); // "sessionToken"

    Loaded load(SettingsStore& defaults);
    // Stores the token trimmed of white space; an empty token signs out
    // (removes the item and any old copy in the settings).
    Status save(const QString& token, SettingsStore& defaults);
    // The outcome of the last load or save.
    Status status() const;

private:
    Status saveLocked(const QString& trimmed, SettingsStore& defaults);
    bool writeKeychain(const QString& trimmed);

    SecretStore& m_secrets;
    mutable QMutex m_mutex;
    std::optional<QString> m_unsaved; // a token (or a sign-out) the keyring has not taken yet
    Status m_status = Status::Ok;
};
