/*
 * Checks how a keyring lookup becomes one of three answers, and which plan follows from each
 * answer with and without an old copy of the secret. An item holding only whitespace or nothing
 * counts as none, and an unavailable keyring wins over any text. When the keyring cannot be seen,
 * the old copy is used where it is and nothing is written or cleared.
 */
#include "platform/SecretMigration.h"

#include <gtest/gtest.h>

namespace {

using SecretMigration::Keyring;
using Plan = SecretMigration::Plan;
using Status = SecretStore::Status;

TEST(SecretMigration, KeyringAnswerCountsABlankItemAsNone)
{
    const struct {
        Status status;
        QString text;
        Keyring answer;
    } cases[] = {
        {Status::Ok, QStringLiteral("secret"), Keyring::holdsSecret},
        {Status::Ok, QStringLiteral(" \t\n"), Keyring::holdsNone},
        {Status::Ok, QString(), Keyring::holdsNone}, // also an item that is not UTF-8
        {Status::NoItem, QString(), Keyring::holdsNone},
        {Status::Unavailable, QStringLiteral("stale"), Keyring::unavailable},
    };
    // Ok with blank text gives the same answer as NoItem, e.g. " \t\n" gives holdsNone.
    for (const auto& c : cases)
        EXPECT_EQ(SecretMigration::keyringAnswer(c.status, c.text), c.answer) << qPrintable(c.text);
}

TEST(SecretMigration, PlanForEveryAnswerWithAndWithoutAnOldCopy)
{
    const struct {
        const char* name;
        Keyring keyring;
        bool oldCopy;
        Plan plan;
    } cases[] = {
        {"keyringWinsAndOldCopyGoes", Keyring::holdsSecret, true, {Plan::Use::keyring, false, true}},
        {"keyringAloneStillClearsOldPlace", Keyring::holdsSecret, false, {Plan::Use::keyring, false, true}},
        {"oldCopyMovesIntoKeyring", Keyring::holdsNone, true, {Plan::Use::oldCopy, true, true}},
        {"nothingAnywhere", Keyring::holdsNone, false, {Plan::Use::nothing, false, false}},
        // The item may hold a newer secret that cannot be seen now.
        {"unavailableUsesOldCopyInPlace", Keyring::unavailable, true, {Plan::Use::oldCopy, false, false}},
        {"unavailableWithoutOldCopy", Keyring::unavailable, false, {Plan::Use::nothing, false, false}},
    };
    // Both flags are true only when an old copy meets an empty keyring; a keyring holding the
    // secret still sets the last flag with or without an old copy.
    for (const auto& c : cases)
        EXPECT_EQ(SecretMigration::plan(c.keyring, c.oldCopy), c.plan) << c.name;
}

} // namespace
