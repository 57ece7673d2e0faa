#pragma once
// The user's own OpenAI API key for the direct translation mode, kept in the
// desktop keyring under service "Vantorel", account "openai-key".
#include "platform/SecretStore.h"

#include <QString>

namespace KeychainStore {

SecretKey itemKey();

struct Loaded {
    // Ok: the keyring answered (key may still be empty when the item's value
    // is not UTF-8); NoItem; Unavailable: the keyring could not be asked.
    SecretStore::Status status = SecretStore::Status::Unavailable;
    QString key;
};

// The item's value decoded as UTF-8 (empty when it is not valid UTF-8).
Loaded loadKey(SecretStore& store = SecretStore::system());

// Stores `key` trimmed of white space, replacing the previous item; an empty
// key removes the item instead. True once the keyring holds exactly that.
bool saveKey(const QString& key, SecretStore& store = SecretStore::system());

} // namespace KeychainStore
