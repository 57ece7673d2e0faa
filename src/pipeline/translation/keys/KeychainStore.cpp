/*
 * Reads and writes the direct mode's key as one keyring item; saving an empty or blank key deletes
 * the item instead of storing it.
 */
#include "pipeline/translation/keys/KeychainStore.h"

namespace KeychainStore {

SecretKey itemKey()
{
    return {QStringLiteral("Vantorel"), QStringLiteral("openai-key")};
}

Loaded loadKey(SecretStore& store)
{
    const SecretStore::Lookup found = store.lookup(itemKey());
    return {found.status, found.text()};
}

bool saveKey(const QString& key, SecretStore& store)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return store.clear(itemKey()).ok();
    return store.store(itemKey(), QStringLiteral("Vantorel OpenAI API key"), trimmed.toUtf8()).ok();
}

} // namespace KeychainStore
