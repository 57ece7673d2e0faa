#include "session/SessionTokenMigration.h"

namespace SessionTokenMigration {

Resolution resolve(const KeychainRead& keychain, const QString& defaults)
{
    const QString stored = keychain.status == SecretStore::Status::Ok ? keychain.value.trimmed() : QString();
    const QString legacy = defaults.trimmed();
    Resolution r;
    if (!stored.isEmpty()) {
        r.token = stored;
        r.clearDefaultsIfPersisted = true;
    } else if (keychain.status == SecretStore::Status::Unavailable) {
        // The keyring may hold a newer token we cannot see: use the old copy
        // for this run but neither overwrite the item nor drop the copy.
        r.token = legacy;
        r.keychainUnavailable = true;
    } else if (!legacy.isEmpty()) {
        r.token = legacy;
        r.persistKeychain = legacy;
        r.clearDefaultsIfPersisted = true;
    }
    return r;
}

} // namespace SessionTokenMigration
