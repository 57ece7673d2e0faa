#pragma once
// Decides where the session token comes from at load: the keyring item, or the
// user default "sessionToken" left by earlier versions, which is moved into
// the keyring and then removed (the rule of platform/SecretMigration).
#include "platform/SecretStore.h"

#include <QString>
#include <optional>

namespace SessionTokenMigration {

struct KeychainRead {
    SecretStore::Status status = SecretStore::Status::Unavailable;
    QString value; // the item's text when status is Ok
};

struct Resolution {
    QString token;                         // the token to use; empty when none
    std::optional<QString> persistKeychain; // write this to the keyring
    // Remove the user default once the keyring holds the token (at once when
    // nothing is to be written, else only after the write succeeded).
    bool clearDefaultsIfPersisted = false;
    // The keyring could not be read: an empty token does not mean signed out,
    // and nothing may be written or removed on the strength of this read.
    bool keychainUnavailable = false;
};

// Both inputs are trimmed of white space first; blank counts as absent.
Resolution resolve(const KeychainRead& keychain, const QString& defaults);

} // namespace SessionTokenMigration
