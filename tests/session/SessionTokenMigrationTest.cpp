/*
 * Table-driven checks of SessionTokenMigration::resolve. It takes a keychain read and the legacy
 * settings value and decides four things: the token for this run, the value to write into the
 * keychain if any, whether the settings copy may be cleared once that write succeeds, and whether
 * the keychain was unavailable. Values are trimmed, and a blank item counts as none. A readable
 * item beats the settings copy. An unavailable keychain ignores any item value and leads to no
 * writes.
 */
#include "session/SessionTokenMigration.h"

#include <gtest/gtest.h>

namespace {

using Status = SecretStore::Status;

// Each row holds the inputs, then the four expected fields. persist is the value to write into the
// keychain, or nullopt for no write.
struct ResolveCase {
    const char* name;
    Status keychainStatus;
    QString keychainValue;
    QString defaults;
    QString token;
    std::optional<QString> persist;
    bool clearDefaults;
    bool unavailable;
};

void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, decidesTokenAndMoves)
{
    const ResolveCase& c = GetParam();
    // The keychain read is passed as a status and value pair, and the legacy value as the second
    // argument.
    const auto r = SessionTokenMigration::resolve({c.keychainStatus, c.keychainValue}, c.defaults);
    EXPECT_EQ(r.token, c.token);
    EXPECT_EQ(r.persistKeychain, c.persist);
    EXPECT_EQ(r.clearDefaultsIfPersisted, c.clearDefaults);
    EXPECT_EQ(r.keychainUnavailable, c.unavailable);
}

const QString none;

INSTANTIATE_TEST_SUITE_P(
    AllCases, ResolveTest,
    ::testing::Values(
        ResolveCase{"keychainOnly", Status::Ok, "tok", "", "tok", std::nullopt, true, false},
        ResolveCase{"keychainWinsOverDefaults", Status::Ok, " tok\n", "old", "tok", std::nullopt, true, false},
        ResolveCase{"defaultsMovedIntoKeychain", Status::NoItem, "", " legacy\n", "legacy", QString("legacy"), true,
                    false},
        ResolveCase{"blankItemCountsAsNone", Status::Ok, " \t", "legacy", "legacy", QString("legacy"), true, false},
        ResolveCase{"nothingAnywhere", Status::NoItem, "", "", "", std::nullopt, false, false},
        ResolveCase{"spacesOnlyAreNoToken", Status::Ok, "  ", " \n ", "", std::nullopt, false, false},
        // The keyring may hold a newer token it cannot show: the old copy is
        // used for this run but neither written over the item nor removed.
        ResolveCase{"unavailableUsesDefaultsWithoutMoving", Status::Unavailable, "", "legacy", "legacy",
                    std::nullopt, false, true},
        ResolveCase{"unavailableAloneIsNotSignedOut", Status::Unavailable, "", "", "", std::nullopt, false, true},
        ResolveCase{"unavailableIgnoresAnyValue", Status::Unavailable, "stale", "", "", std::nullopt, false,
                    true}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

} // namespace
