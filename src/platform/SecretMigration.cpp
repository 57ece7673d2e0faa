/*
 * Turns a keyring lookup into a three-way answer, then maps that answer and whether an old copy
 * exists to a Plan of what to use, write and delete.
 */
#include "platform/SecretMigration.h"

namespace SecretMigration {

Keyring keyringAnswer(SecretStore::Status status, const QString& text)
{
    if (status == SecretStore::Status::Unavailable)
        return Keyring::unavailable;
    return status == SecretStore::Status::Ok && !text.trimmed().isEmpty() ? Keyring::holdsSecret : Keyring::holdsNone;
}

Plan plan(Keyring keyring, bool hasOldCopy)
{
    switch (keyring) {
    case Keyring::holdsSecret:
        return {Plan::Use::keyring, false, true};
    case Keyring::unavailable:
        return {hasOldCopy ? Plan::Use::oldCopy : Plan::Use::nothing, false, false};
    case Keyring::holdsNone:
        break;
    }
    // Only a keyring that answered with nothing lets the old copy move in.
    if (hasOldCopy)
        return {Plan::Use::oldCopy, true, true};
    return {};
}

} // namespace SecretMigration
