/*
 * Checks Keychain::loadKey and KeychainStore::saveKey against a FakeSecretStore inside a temporary
 * home. Each table case seeds the keyring item and the two key files, sets the keyring to work,
 * refuse writes, or be unavailable, and then checks the returned key and what is left in the
 * keyring and on disk. Further tests cover the permissions of the file copied from the older file,
 * where both key files live, and how saveKey trims keys and clears items.
 */
#include "pipeline/translation/keys/Keychain.h"
#include "pipeline/translation/keys/KeychainStore.h"

#include "platform/SettingsStore.h"
#include "support/FakeSecretStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The three keyring behaviours, each mapped onto the fake store's two switches by setKeyring.
enum class Keyring { Works, RefusesWrites, Unavailable };

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Returns empty bytes when the file cannot be opened, for example when it does not exist.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeychainTest : public TempHomeTest {
protected:
    // The bytes the fake holds under the key item, or nothing when there is no item.
    std::optional<QByteArray> item() const { return keyring.item(KeychainStore::itemKey()); }
    void setKeyring(Keyring mode)
    {
        // Sets both switches on every call, so a mode also undoes the previous one.
        keyring.failStores(mode == Keyring::RefusesWrites);
        keyring.setUnavailable(mode == Keyring::Unavailable);
    }
    FakeSecretStore keyring;
};

// One case: what exists beforehand, the keyring mode, the key loadKey must return, and what must
// exist afterwards.
struct MoveCase {
    const char* name;
    std::optional<QByteArray> item;
    std::optional<QByteArray> keyFile;
    std::optional<QByteArray> olderFile;
    Keyring keyring;
    QString result;
    std::optional<QByteArray> itemAfter;
    std::optional<QByteArray> keyFileAfter; // none: the file must not exist
    bool olderFileKept;
};

// Makes gtest messages show the case name instead of the raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class KeychainMoveTest : public KeychainTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KeychainMoveTest, loadKey)
{
    // The keyring mode is set only after seeding, so an item can be seeded even for the
    // Unavailable cases.
    const MoveCase& c = GetParam();
    if (c.item)
        keyring.seed(KeychainStore::itemKey(), *c.item);
    if (c.keyFile)
        writeFile(Keychain::keyFilePath(), *c.keyFile);
    if (c.olderFile)
        writeFile(Keychain::olderKeyFilePath(), *c.olderFile);
    setKeyring(c.keyring);

    EXPECT_EQ(Keychain::loadKey(keyring), c.result);

    EXPECT_EQ(item(), c.itemAfter);
    EXPECT_EQ(QFileInfo::exists(Keychain::keyFilePath()), c.keyFileAfter.has_value());
    if (c.keyFileAfter)
        EXPECT_EQ(readFile(Keychain::keyFilePath()), *c.keyFileAfter);
    EXPECT_EQ(QFileInfo::exists(Keychain::olderKeyFilePath()), c.olderFileKept);
    // An unavailable keyring must not be written to at all.
    if (c.keyring == Keyring::Unavailable)
        EXPECT_EQ(keyring.writes(), 0);
}

// An empty optional: no item or no file.
const std::optional<QByteArray> none;

// Taken together, the cases show the order of precedence. A keyring item beats the key file, which
// beats the older file. A successful move stores the trimmed key and deletes both files. A refused
// write keeps the key file, copying the older file into it if needed. A blank file gives no key
// and stays on disk. An unavailable keyring leaves files in place and returns an empty key when
// there are none.
INSTANTIATE_TEST_SUITE_P(
    AllCases, KeychainMoveTest,
    ::testing::Values(
        MoveCase{"keyFileMovedIntoKeyring", none, QByteArray("sk-file\n"), none, Keyring::Works, "sk-file",
                 QByteArray("sk-file"), none, false},
        MoveCase{"nothingAnywhere", none, none, none, Keyring::Works, "", none, none, false},
        MoveCase{"keyringWinsAndFileIsDeleted", QByteArray("sk-ring"), QByteArray("sk-other"), none,
                 Keyring::Works, "sk-ring", QByteArray("sk-ring"), none, false},
        MoveCase{"olderFileMovedAndBothFilesDeleted", none, none, QByteArray(" sk-old \n"), Keyring::Works,
                 "sk-old", QByteArray("sk-old"), none, false},
        MoveCase{"olderFileNotCopiedWhileKeyringHoldsKey", QByteArray("sk-ring"), none, QByteArray("sk-old"),
                 Keyring::Works, "sk-ring", QByteArray("sk-ring"), none, false},
        MoveCase{"keyFileBeatsOlderFile", none, QByteArray("sk-new"), QByteArray("sk-old"), Keyring::Works,
                 "sk-new", QByteArray("sk-new"), none, false},
        MoveCase{"undecodableItemReplacedByFile", QByteArray("\xff\xfe"), QByteArray("sk-file"), none,
                 Keyring::Works, "sk-file", QByteArray("sk-file"), none, false},
        MoveCase{"undecodableItemWithoutFileIsNoKey", QByteArray("\xff\xfe"), none, none, Keyring::Works, "",
                 QByteArray("\xff\xfe"), none, false},
        MoveCase{"blankFileIsNoKey", none, QByteArray(" \n"), none, Keyring::Works, "", none, QByteArray(" \n"),
                 false},
        MoveCase{"refusedWriteKeepsFileForNextTime", none, QByteArray("sk-file"), none, Keyring::RefusesWrites,
                 "sk-file", none, QByteArray("sk-file"), false},
        MoveCase{"refusedWriteKeepsCopyOfOlderFile", none, none, QByteArray("sk-old"), Keyring::RefusesWrites,
                 "sk-old", none, QByteArray("sk-old"), true},
        // The keyring may hold a key it cannot show: files are used for this
        // call only, nothing is copied, written or deleted.
        MoveCase{"unavailableUsesKeyFileInPlace", none, QByteArray("sk-file"), QByteArray("sk-old"),
                 Keyring::Unavailable, "sk-file", none, QByteArray("sk-file"), true},
        MoveCase{"unavailableReadsOlderFileWithoutCopying", none, none, QByteArray("sk-old"),
                 Keyring::Unavailable, "sk-old", none, none, true},
        MoveCase{"unavailableWithoutFilesIsEmpty", QByteArray("sk-ring"), none, none, Keyring::Unavailable, "",
                 QByteArray("sk-ring"), none, false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The older file is made readable by group and others (0644). The copy made when the keyring
// refuses writes is still owner-only, and the next call with a working keyring completes the move.
TEST_F(KeychainTest, copyOfOlderFileIsPrivateAndMoveCompletesOnceKeyringTakesIt)
{
    writeFile(Keychain::olderKeyFilePath(), "sk-old");
    QFile::setPermissions(Keychain::olderKeyFilePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    setKeyring(Keyring::RefusesWrites);

    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-old"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(Keychain::keyFilePath()).constData(), &info), 0);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so all of them must be clear.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    setKeyring(Keyring::Works);
    EXPECT_EQ(Keychain::loadKey(keyring), QStringLiteral("sk-old"));
    EXPECT_EQ(item(), QByteArray("sk-old"));
    EXPECT_FALSE(QFileInfo::exists(Keychain::keyFilePath()));
    EXPECT_FALSE(QFileInfo::exists(Keychain::olderKeyFilePath()));
}

TEST_F(KeychainTest, keyFilesLiveBesideTheSettings)
{
    // Both paths sit under the config home, differing only in the directory name.
    EXPECT_EQ(Keychain::keyFilePath(), tempHome.configHome() + QStringLiteral("/vantorel/openai.key"));
    EXPECT_EQ(Keychain::olderKeyFilePath(), tempHome.configHome() + QStringLiteral("/Parlorin/openai.key"));
}

TEST_F(KeychainTest, saveKeyTrimsAndBlankKeyRemovesItem)
{
    // Surrounding tabs, spaces and line feeds are trimmed before storing. A key of only white
    // space removes the item. While the keyring is unavailable, both storing and removing report
    // failure.
    EXPECT_TRUE(KeychainStore::saveKey(QStringLiteral("\tsk-1 \n"), keyring));
    EXPECT_EQ(item(), QByteArray("sk-1"));
    EXPECT_EQ(KeychainStore::loadKey(keyring).key, QStringLiteral("sk-1"));

    EXPECT_TRUE(KeychainStore::saveKey(QStringLiteral("   "), keyring));
    EXPECT_EQ(item(), std::nullopt);
    EXPECT_EQ(KeychainStore::loadKey(keyring).status, SecretStore::Status::NoItem);

    keyring.setUnavailable(true);
    EXPECT_FALSE(KeychainStore::saveKey(QStringLiteral("sk-2"), keyring));
    EXPECT_FALSE(KeychainStore::saveKey(QString(), keyring)) << "an item that could not be removed is not gone";
}

} // namespace
