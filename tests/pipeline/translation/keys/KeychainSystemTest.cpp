// The API key against a real Secret Service (gnome-keyring on a private bus).
#include "pipeline/translation/keys/Keychain.h"
#include "pipeline/translation/keys/KeychainStore.h"

#include "support/SecretServiceSession.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using Status = SecretStore::Status;
// The service and account the key item is stored under. The tests look the item up by these names
// with secret-tool to see what actually reached the keyring.
const QString kService = QStringLiteral("Vantorel");
const QString kAccount = QStringLiteral("openai-key");

// Creates the parent directories first. The ASSERT returns only from this void helper, not from
// the test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// TempHomeTest gives each test a private home. SetUp starts the Secret Service session there and
// fails the test if it cannot start.
class KeychainSystemTest : public TempHomeTest {
protected:
    void SetUp() override { ASSERT_TRUE(secrets.start()) << qPrintable(secrets.error()); }

    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    SecretStore& keyring = SecretStore::system();
};

// Loading before any save gives NoItem. A save drops the trailing line feed. A second save
// replaces the item rather than adding one. Saving an empty key clears the item for this account
// only.
TEST_F(KeychainSystemTest, roundTripReplaceAndClear)
{
    EXPECT_EQ(KeychainStore::loadKey(keyring).status, Status::NoItem);

    ASSERT_TRUE(KeychainStore::saveKey(QStringLiteral("sk-first\n"), keyring));
    const auto first = KeychainStore::loadKey(keyring);
    EXPECT_EQ(first.status, Status::Ok);
    EXPECT_EQ(first.key, QStringLiteral("sk-first"));
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("sk-first"));

    ASSERT_TRUE(KeychainStore::saveKey(QStringLiteral("sk-second"), keyring));
    EXPECT_EQ(KeychainStore::loadKey(keyring).key, QStringLiteral("sk-second"));
    EXPECT_EQ(secrets.countItemsWithSecretTool(kService, kAccount), 1) << "a save replaces, it does not add";

    // Items of other accounts are left alone by a clear.
    ASSERT_TRUE(keyring.store({kService, QStringLiteral("other")}, QStringLiteral("other"), "keep").ok());
    // An empty key clears the item instead of storing one.
    ASSERT_TRUE(KeychainStore::saveKey(QString(), keyring));
    EXPECT_EQ(KeychainStore::loadKey(keyring).status, Status::NoItem);
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), std::nullopt);
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, QStringLiteral("other")), QByteArray("keep"));
}

TEST_F(KeychainSystemTest, saveReplacesAnItemMadeByAnotherClient)
{
    // An item stored directly with secret-tool, outside KeychainStore, is read and then replaced
    // in place.
    ASSERT_TRUE(secrets.storeWithSecretTool(kService, kAccount, "sk-by-hand"));
    EXPECT_EQ(KeychainStore::loadKey(keyring).key, QStringLiteral("sk-by-hand"));

    ASSERT_TRUE(KeychainStore::saveKey(QStringLiteral("sk-saved"), keyring));
    EXPECT_EQ(secrets.countItemsWithSecretTool(kService, kAccount), 1);
    EXPECT_EQ(KeychainStore::loadKey(keyring).key, QStringLiteral("sk-saved"));
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("sk-saved"));
}

// A missing item gives NoItem while the keyring runs. Once it is stopped, every lookup gives
// Unavailable with a detail text, and stores and clears report failure.
TEST_F(KeychainSystemTest, noItemIsToldApartFromNoSecretService)
{
    ASSERT_TRUE(KeychainStore::saveKey(QStringLiteral("sk-kept"), keyring));
    const SecretStore::Lookup missing = keyring.lookup({kService, QStringLiteral("never-stored")});
    EXPECT_EQ(missing.status, Status::NoItem);

    ASSERT_TRUE(secrets.stopKeyring()) << qPrintable(secrets.error());
    const SecretStore::Lookup down = keyring.lookup({kService, kAccount});
    EXPECT_EQ(down.status, Status::Unavailable);
    EXPECT_FALSE(down.detail.isEmpty());
    EXPECT_EQ(keyring.lookup({kService, QStringLiteral("never-stored")}).status, Status::Unavailable);
    EXPECT_FALSE(keyring.store({kService, kAccount}, QStringLiteral("x"), "sk-other").ok());
    EXPECT_FALSE(keyring.clear({kService, kAccount}).ok());

    // With the keyring down a key file serves this call and stays in place.
    writeFile(Keychain::keyFilePath(), "sk-file");
    // With the keyring down, the key file is read for this call and left where it is.
    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-file"));
    EXPECT_TRUE(QFileInfo::exists(Keychain::keyFilePath()));

    // Back up: the earlier item is still there, and it wins over the file.
    ASSERT_TRUE(secrets.startKeyring()) << qPrintable(secrets.error());
    // Once the keyring is back, its item is returned and the key file is deleted.
    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-kept"));
    EXPECT_FALSE(QFileInfo::exists(Keychain::keyFilePath()));
}

TEST_F(KeychainSystemTest, keyFilesAreMovedIntoTheKeyring)
{
    // Only the older file exists. Loading stores its trimmed key in the keyring and deletes both
    // files.
    writeFile(Keychain::olderKeyFilePath(), "sk-older\n");

    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-older"));
    EXPECT_EQ(secrets.lookupWithSecretTool(kService, kAccount), QByteArray("sk-older"));
    EXPECT_FALSE(QFileInfo::exists(Keychain::keyFilePath()));
    EXPECT_FALSE(QFileInfo::exists(Keychain::olderKeyFilePath()));

    // The next call finds it in the keyring alone.
    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-older"));
}

} // namespace
