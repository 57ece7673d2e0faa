#include "session/SessionTokenStore.h"

#include "session/SessionTokenMigration.h"

SessionTokenStore::SessionTokenStore(SecretStore& secrets)
    : m_secrets(secrets)
{
}

SessionTokenStore& SessionTokenStore::shared()
{
    static SessionTokenStore store(SecretStore::system());
    return store;
}

SecretKey SessionTokenStore::itemKey()
{
    return {QStringLiteral("Vantorel"), QStringLiteral("session-token")};
}

QString SessionTokenStore::legacyDefaultsKey()
{
    return QStringLiteral("sessionToken");
}

SessionTokenStore::Status SessionTokenStore::status() const
{
    QMutexLocker locker(&m_mutex);
    return m_status;
}

bool SessionTokenStore::writeKeychain(const QString& trimmed)
{
    if (trimmed.isEmpty())
        return m_secrets.clear(itemKey()).ok();
    return m_secrets.store(itemKey(), QStringLiteral("Vantorel session token"), trimmed.toUtf8()).ok();
}

SessionTokenStore::Loaded SessionTokenStore::load(SettingsStore& defaults)
{
    QMutexLocker locker(&m_mutex);
    if (m_unsaved) {
        // A token saved earlier in this run is newer than anything stored.
        // Retry the write only once the keyring answers again: a write to a
        // locked keyring would ask the user to unlock it at every load.
        const QString token = *m_unsaved;
        if (m_secrets.lookup(itemKey()).unavailable())
            return {token, m_status};
        return {token, saveLocked(token, defaults)};
    }

    const SecretStore::Lookup found = m_secrets.lookup(itemKey());
    const QString legacy = defaults.string(legacyDefaultsKey()).value_or(QString());
    const SessionTokenMigration::Resolution r = SessionTokenMigration::resolve({found.status, found.text()}, legacy);

    m_status = r.keychainUnavailable ? Status::KeyringUnavailable : Status::Ok;
    bool keyringHoldsToken = !r.keychainUnavailable;
    if (r.persistKeychain && !writeKeychain(*r.persistKeychain)) {
        // The old copy stays where it was and the move is tried at the next load.
        keyringHoldsToken = false;
        m_status = Status::NotSaved;
    }
    if (r.clearDefaultsIfPersisted && keyringHoldsToken)
        defaults.remove(legacyDefaultsKey());
    return {r.token, m_status};
}

SessionTokenStore::Status SessionTokenStore::save(const QString& token, SettingsStore& defaults)
{
    QMutexLocker locker(&m_mutex);
    return saveLocked(token.trimmed(), defaults);
}

SessionTokenStore::Status SessionTokenStore::saveLocked(const QString& trimmed, SettingsStore& defaults)
{
    if (writeKeychain(trimmed)) {
        m_unsaved.reset();
        m_status = Status::Ok;
        defaults.remove(legacyDefaultsKey());
        return m_status;
    }
    // Keep it for this run only; later loads retry the write. A sign-out
    // still drops any old copy in the settings: the user asked for it gone.
    m_unsaved = trimmed;
    m_status = Status::NotSaved;
    if (trimmed.isEmpty())
        defaults.remove(legacyDefaultsKey());
    return m_status;
}
