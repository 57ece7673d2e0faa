/*
 * Builds a Resolution from the keychain read and the trimmed legacy default by asking
 * SecretMigration for a plan, then translating its chosen source and its move and delete flags.
 */
#include "session/SessionTokenMigration.h"

#include "platform/SecretMigration.h"

namespace SessionTokenMigration {

Resolution resolve(const KeychainRead& keychain, const QString& defaults)
{
    const QString legacy = defaults.trimmed();
    const SecretMigration::Keyring keyring = SecretMigration::keyringAnswer(keychain.status, keychain.value);
    const SecretMigration::Plan plan = SecretMigration::plan(keyring, !legacy.isEmpty());
    Resolution r;
    switch (plan.use) {
    case SecretMigration::Plan::Use::keyring:
        r.token = keychain.value.trimmed();
        break;
    case SecretMigration::Plan::Use::oldCopy:
        r.token = legacy;
        break;
    case SecretMigration::Plan::Use::nothing:
        break;
    }
    // Only the legacy copy is ever written back, never the keyring's own value.
    if (plan.moveIntoKeyring)
        r.persistKeychain = legacy;
    r.clearDefaultsIfPersisted = plan.deleteOldCopy;
    r.keychainUnavailable = keyring == SecretMigration::Keyring::unavailable;
    return r;
}

} // namespace SessionTokenMigration
