/*
 * Unit tests of SessionTokenStore over a FakeSecretStore keyring and the temporary home's standard
 * settings. A table seeds a keyring item and a legacy "sessionToken" setting, and sets the keyring
 * to work, refuse writes or be unavailable. It then checks load's token, status and signed-out
 * flag, and what is left in both places. Further tests cover save trimming the token and removing
 * the legacy copy, and blank saves signing out. They also cover a token or a sign-out that is held
 * in memory while the keyring is down and carried out by the first load after it answers again.
 */
#include "session/SessionTokenStore.h"

#include "support/FakeSecretStore.h"
#include "support/FileScan.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using TokenStatus = SessionTokenStore::Status;
const QString kLegacy = QStringLiteral("sessionToken");

class SessionTokenStoreTest : public TempHomeTest {
protected:
    SettingsStore& defaults() { return SettingsStore::standard(); }
    // Both helpers use itemKey(), so the tests touch the same entry the store reads and writes.
    std::optional<QByteArray> item() const { return keyring.item(SessionTokenStore::itemKey()); }
    void seedItem(const QByteArray& value) { keyring.seed(SessionTokenStore::itemKey(), value); }

    FakeSecretStore keyring;
    // Declared after keyring, so the keyring is constructed before the store that is given it.
    SessionTokenStore store{keyring};
};

enum class Keyring { Works, RefusesWrites, Unavailable };

// item and legacy are what is seeded before loading. itemAfter is the keyring entry expected
// afterwards, and legacyKept says whether the settings key must still exist.
struct LoadCase {
    const char* name;
    std::optional<QByteArray> item;
    std::optional<QString> legacy;
    Keyring keyring;
    QString token;
    TokenStatus status;
    bool signedOut;
    std::optional<QByteArray> itemAfter;
    bool legacyKept;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class SessionTokenLoadTest : public SessionTokenStoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SessionTokenLoadTest, loads)
{
    const LoadCase& c = GetParam();
    if (c.item)
        seedItem(*c.item);
    if (c.legacy)
        defaults().setValue(kLegacy, *c.legacy);
    // At most one failure mode is switched on per case; Works leaves both off.
    keyring.failStores(c.keyring == Keyring::RefusesWrites);
    keyring.setUnavailable(c.keyring == Keyring::Unavailable);

    const SessionTokenStore::Loaded loaded = store.load(defaults());

    EXPECT_EQ(loaded.token, c.token);
    EXPECT_EQ(loaded.status, c.status);
    EXPECT_EQ(store.status(), c.status);
    EXPECT_EQ(loaded.signedOut(), c.signedOut);
    EXPECT_EQ(item(), c.itemAfter);
    EXPECT_EQ(defaults().contains(kLegacy), c.legacyKept);
    // For an unavailable keyring, the fake's write count must stay at zero, which covers deletes
    // as well.
    if (c.keyring == Keyring::Unavailable)
        EXPECT_EQ(keyring.writes(), 0) << "an unreadable keyring must not lead to writes or deletes";
}

// Notable rows: a blank item and a blank legacy value both stay in place and give no token. An
// item that is not valid text falls back to the legacy value, which then replaces it. When the
// keyring refuses writes, the legacy value is used but kept. An unavailable keyring leaves even a
// newer item untouched and uses the legacy copy.
INSTANTIATE_TEST_SUITE_P(
    AllCases, SessionTokenLoadTest,
    ::testing::Values(
        LoadCase{"keychainOnly", QByteArray("tok"), std::nullopt, Keyring::Works, "tok", TokenStatus::Ok, false,
                 QByteArray("tok"), false},
        LoadCase{"keychainWinsAndStaleCopyGoes", QByteArray("tok"), QString("old"), Keyring::Works, "tok",
                 TokenStatus::Ok, false, QByteArray("tok"), false},
        LoadCase{"legacyMovedIntoKeychain", std::nullopt, QString(" legacy\n"), Keyring::Works, "legacy",
                 TokenStatus::Ok, false, QByteArray("legacy"), false},
        LoadCase{"legacyKeptWhenKeychainRefuses", std::nullopt, QString("legacy"), Keyring::RefusesWrites,
                 "legacy", TokenStatus::NotSaved, false, std::nullopt, true},
        LoadCase{"nothingIsSignedOut", std::nullopt, std::nullopt, Keyring::Works, "", TokenStatus::Ok, true,
                 std::nullopt, false},
        LoadCase{"spacesOnlyIsNoToken", QByteArray("  "), QString(" "), Keyring::Works, "", TokenStatus::Ok, true,
                 QByteArray("  "), true},
        LoadCase{"undecodableItemFallsBackToLegacy", QByteArray("\xff\xfe"), QString("legacy"), Keyring::Works,
                 "legacy", TokenStatus::Ok, false, QByteArray("legacy"), false},
        LoadCase{"unavailableIsNotSignedOut", QByteArray("tok"), std::nullopt, Keyring::Unavailable, "",
                 TokenStatus::KeyringUnavailable, false, QByteArray("tok"), false},
        LoadCase{"unavailableUsesLegacyAndKeepsIt", QByteArray("newer"), QString("legacy"), Keyring::Unavailable,
                 "legacy", TokenStatus::KeyringUnavailable, false, QByteArray("newer"), true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTokenStoreTest, saveStoresTrimmedTokenAndDropsLegacyCopy)
{
    defaults().setValue(kLegacy, QStringLiteral("old"));
    // The token is stored trimmed, the item gets a non-empty label, and the old legacy value is
    // removed.
    EXPECT_EQ(store.save(QStringLiteral("  fresh-token\n"), defaults()), TokenStatus::Ok);
    EXPECT_EQ(item(), QByteArray("fresh-token"));
    EXPECT_FALSE(keyring.label(SessionTokenStore::itemKey()).isEmpty());
    EXPECT_FALSE(defaults().contains(kLegacy));
    EXPECT_EQ(store.load(defaults()).token, QStringLiteral("fresh-token"));
}

TEST_F(SessionTokenStoreTest, savingEmptyOrBlankTokenSignsOut)
{
    // Both a null string and a whitespace-only string count as signing out.
    for (const QString& empty : {QString(), QStringLiteral(" \t\n")}) {
        seedItem("tok");
        defaults().setValue(kLegacy, QStringLiteral("old"));
        EXPECT_EQ(store.save(empty, defaults()), TokenStatus::Ok);
        EXPECT_EQ(item(), std::nullopt);
        EXPECT_FALSE(defaults().contains(kLegacy));
        EXPECT_TRUE(store.load(defaults()).signedOut());
    }
}

TEST_F(SessionTokenStoreTest, failedSaveKeepsTokenInMemoryOnlyUntilKeyringReturns)
{
    const QByteArray token = "tok-7c1e9a0b5d";
    keyring.setUnavailable(true);

    // The status stays NotSaved after the failed save. The token is not written to the settings or
    // to any file under the home.
    EXPECT_EQ(store.save(QString::fromLatin1(token), defaults()), TokenStatus::NotSaved);
    EXPECT_EQ(store.status(), TokenStatus::NotSaved);
    EXPECT_FALSE(defaults().contains(kLegacy));
    EXPECT_EQ(filesContaining(tempHome.home(), token), QStringList());

    // Later loads in this run still see it, and leave the keyring alone
    // while it cannot be read.
    const int writesSoFar = keyring.writes();
    // During the outage, load returns the in-memory token and keeps the NotSaved status.
    const auto whileDown = store.load(defaults());
    EXPECT_EQ(whileDown.token, QString::fromLatin1(token));
    EXPECT_EQ(whileDown.status, TokenStatus::NotSaved);
    EXPECT_EQ(keyring.writes(), writesSoFar);
    EXPECT_EQ(filesContaining(tempHome.home(), token), QStringList());

    // Once the keyring answers again, the next load moves it there.
    keyring.setUnavailable(false);
    // The first load after recovery writes the held token into the item and reports Ok.
    const auto afterwards = store.load(defaults());
    EXPECT_EQ(afterwards.token, QString::fromLatin1(token));
    EXPECT_EQ(afterwards.status, TokenStatus::Ok);
    EXPECT_EQ(item(), token);
}

TEST_F(SessionTokenStoreTest, signOutWhileKeyringIsDownDoesNotResurrectOldToken)
{
    seedItem("old-token");
    defaults().setValue(kLegacy, QStringLiteral("older-token"));
    keyring.setUnavailable(true);

    // The sign-out cannot reach the keyring, so save() reports NotSaved, but the legacy copy is
    // removed at once.
    EXPECT_EQ(store.save(QString(), defaults()), TokenStatus::NotSaved);
    EXPECT_FALSE(defaults().contains(kLegacy)) << "the user asked to sign out";

    keyring.setUnavailable(false);
    // The load after recovery deletes "old-token" instead of returning it.
    const auto loaded = store.load(defaults());
    EXPECT_TRUE(loaded.token.isEmpty());
    EXPECT_TRUE(loaded.signedOut());
    EXPECT_EQ(item(), std::nullopt) << "the pending sign-out reached the keyring";
}

} // namespace
