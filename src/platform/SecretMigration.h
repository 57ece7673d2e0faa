#pragma once
// The one rule for a secret that moves from an old copy (a file, a setting)
// into the desktop keyring, decided from what the keyring answered and whether
// an old copy exists. Callers read both, then carry out the plan:
//
//   keyring holds the secret  -> use it; delete the old copy (it is stale)
//   keyring holds none        -> old copy: use it, write it into the keyring,
//                                delete it once the keyring took it; none: nothing
//   keyring unavailable       -> use the old copy for this run only; the item may
//                                hold a newer secret, so nothing is written or deleted
#include "platform/SecretStore.h"

#include <QString>

namespace SecretMigration {

enum class Keyring {
    holdsSecret, // answered with an item whose text is not blank
    holdsNone,   // answered: no item, or one whose text is blank or not UTF-8
    unavailable, // could not be asked
};

// What the keyring answered, from a lookup's status and its text.
Keyring keyringAnswer(SecretStore::Status status, const QString& text);

struct Plan {
    enum class Use { keyring, oldCopy, nothing };
    Use use = Use::nothing;
    bool moveIntoKeyring = false; // write the old copy into the keyring
    // Delete the old copy: at once, or when moving only once the write succeeded.
    bool deleteOldCopy = false;

    friend bool operator==(const Plan&, const Plan&) = default;
};

// `hasOldCopy`: an old copy with a non-blank secret exists.
Plan plan(Keyring keyring, bool hasOldCopy);

} // namespace SecretMigration
