#include "pipeline/translation/keys/Keychain.h"

#include "pipeline/translation/keys/KeychainStore.h"
#include "platform/AtomicFile.h"
#include "platform/SecretMigration.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

namespace {

QMutex g_moveMutex;

// The file's text trimmed; empty when the file is missing, unreadable or not UTF-8.
QString readKeyText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(file.readAll());
    return utf8.hasError() ? QString() : text.trimmed();
}

// Copies `from` to the new file `to`, readable by the owner only. The copy
// appears complete or not at all, and an existing `to` is never replaced.
bool copyPrivately(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return AtomicFile::write(to, source.readAll(), AtomicFile::privateMode, AtomicFile::Existing::Keep);
}

void removeKeyFiles()
{
    QFile::remove(Keychain::keyFilePath());
    QFile::remove(Keychain::olderKeyFilePath());
}

// The key the user left in a key file. `mayCopyOlder`: the keyring answered
// that it holds no usable key, so the older file may be brought over to the
// current location (kept private); otherwise it is only read where it is.
QString keyFromFiles(bool mayCopyOlder)
{
    const QString dir = SettingsStore::configDir();
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString keyFile = Keychain::keyFilePath();
    const QString olderFile = Keychain::olderKeyFilePath();
    if (QFileInfo::exists(keyFile) || !QFileInfo::exists(olderFile))
        return readKeyText(keyFile);
    if (mayCopyOlder && copyPrivately(olderFile, keyFile))
        return readKeyText(keyFile);
    return readKeyText(olderFile);
}

} // namespace

namespace Keychain {

QString keyFilePath()
{
    return SettingsStore::configDir() + QStringLiteral("/openai.key");
}

QString olderKeyFilePath()
{
    return QFileInfo(SettingsStore::configDir()).path() + QStringLiteral("/Parlorin/openai.key");
}

QString loadKey(SecretStore& store)
{
    QMutexLocker locker(&g_moveMutex);
    const KeychainStore::Loaded inKeyring = KeychainStore::loadKey(store);
    using SecretMigration::Keyring;
    const Keyring keyring = SecretMigration::keyringAnswer(inKeyring.status, inKeyring.key);
    // Key files are read only while the keyring holds no key, and the older
    // one is brought to the current place only when the keyring answered.
    const QString fileKey = keyring == Keyring::holdsSecret ? QString() : keyFromFiles(keyring == Keyring::holdsNone);
    const SecretMigration::Plan plan = SecretMigration::plan(keyring, !fileKey.isEmpty());
    if (plan.deleteOldCopy && (!plan.moveIntoKeyring || KeychainStore::saveKey(fileKey, store)))
        removeKeyFiles();
    switch (plan.use) {
    case SecretMigration::Plan::Use::keyring:
        return inKeyring.key.trimmed();
    case SecretMigration::Plan::Use::oldCopy:
        return fileKey;
    case SecretMigration::Plan::Use::nothing:
        break;
    }
    return {};
}

} // namespace Keychain
