#pragma once
// Where the direct translation mode gets the user's API key.
//
// No screen asks for the key: the user writes it into the key file
// "openai.key" in $XDG_CONFIG_HOME/vantorel/ (an older version used
// $XDG_CONFIG_HOME/Parlorin/openai.key). The first call that finds a key
// there moves it into the keyring and deletes both files; afterwards the
// keyring alone holds it.
#include "platform/SecretStore.h"

#include <QString>

namespace Keychain {

// The key (trimmed), empty when there is none. May be called from any thread.
QString loadKey(SecretStore& store = SecretStore::system());

QString keyFilePath();
QString olderKeyFilePath();

} // namespace Keychain
