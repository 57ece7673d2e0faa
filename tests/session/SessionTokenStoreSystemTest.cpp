// The session token against a real Secret Service (gnome-keyring on a private bus).
#include "session/SessionTokenStore.h"

#include "support/FileScan.h"
#include "support/SecretServiceSession.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using Status = SessionTokenStore::Status;
// Service and account under which the test reads the saved item directly from the Secret Service.
const QString kService = QStringLiteral("Vantorel");
const QString kAccount = QStringLiteral("session-token");

class SessionTokenStoreSystemTest : public TempHomeTest {
protected:
    // Each test starts the private Secret Service first. If it cannot start, the test fails during
    // setup with the reported error.
    void SetUp() override { ASSERT_TRUE(secrets.start()) << qPrintable(secrets.error()); }
    SettingsStore& defaults() { return SettingsStore::standard(); }

    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
};

TEST_F(SessionTokenStoreSystemTest, tokenSurvivesARestartAndSignOutRemovesIt)
{
    {
        // Two saves in a row replace the item: afterwards there is a single item holding the
        // second token.
        SessionTokenStore firstRun(SecretStore::system());
        EXPECT_TRUE(firstRun.load(defaults()).signedOut());
        EXPECT_EQ(firstRun.save(QStringLiteral("tok-first"), defaults()), Status::Ok);
        EXPECT_EQ(firstRun.save(QStringLiteral("tok-second"), defaults()), Status::Ok);
    }
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("tok-second"));
    EXPECT_EQ(secrets.countItemsWithSecretTool(kService, kAccount), 1);

    // A new SessionTokenStore reads back what the first one saved, with status Ok.
    SessionTokenStore nextRun(SecretStore::system());
    const auto loaded = nextRun.load(defaults());
    EXPECT_EQ(loaded.token, QStringLiteral("tok-second"));
    EXPECT_EQ(loaded.status, Status::Ok);

    // Saving an empty token deletes the item, and the next load reports signed out.
    EXPECT_EQ(nextRun.save(QString(), defaults()), Status::Ok);
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), std::nullopt);
    EXPECT_TRUE(nextRun.load(defaults()).signedOut());
}

TEST_F(SessionTokenStoreSystemTest, legacyCopyInSettingsIsMovedIntoTheKeyring)
{
    // A token left in the settings is moved into the keyring by the first load. The settings key
    // is then removed, and no file under the home holds the token in plain text.
    ASSERT_TRUE(defaults().setValue(QStringLiteral("sessionToken"), QStringLiteral("tok-legacy-4f2d")));

    SessionTokenStore store(SecretStore::system());
    EXPECT_EQ(store.load(defaults()).token, QStringLiteral("tok-legacy-4f2d"));
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("tok-legacy-4f2d"));
    EXPECT_FALSE(defaults().contains(QStringLiteral("sessionToken")));
    EXPECT_EQ(filesContaining(tempHome.home(), "tok-legacy-4f2d"), QStringList());
}

TEST_F(SessionTokenStoreSystemTest, withoutSecretServiceTheTokenStaysInMemoryOnly)
{
    const QByteArray token = "tok-9b3e61d07aa4";
    // With the keyring stopped, load returns an empty token with KeyringUnavailable, and this does
    // not count as signed out.
    ASSERT_TRUE(secrets.stopKeyring()) << qPrintable(secrets.error());

    SessionTokenStore store(SecretStore::system());
    const auto atStart = store.load(defaults());
    EXPECT_TRUE(atStart.token.isEmpty());
    EXPECT_EQ(atStart.status, Status::KeyringUnavailable);
    EXPECT_FALSE(atStart.signedOut());

    // save() returns NotSaved, but the store keeps the token in memory, so the next load still
    // returns it. Nothing reaches the settings or any file.
    EXPECT_EQ(store.save(QString::fromLatin1(token), defaults()), Status::NotSaved);
    EXPECT_EQ(store.load(defaults()).token, QString::fromLatin1(token));
    EXPECT_FALSE(defaults().contains(QStringLiteral("sessionToken")));
    EXPECT_EQ(filesContaining(tempHome.home(), token), QStringList());

    // When the Secret Service is back, the next load hands the token over.
    ASSERT_TRUE(secrets.startKeyring()) << qPrintable(secrets.error());
    const auto later = store.load(defaults());
    EXPECT_EQ(later.token, QString::fromLatin1(token));
    EXPECT_EQ(later.status, Status::Ok);
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), token);
    EXPECT_EQ(filesContaining(tempHome.home(), token), QStringList()) << "the keyring file holds it encrypted";
}

} // namespace
