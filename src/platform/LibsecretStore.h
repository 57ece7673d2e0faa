#pragma once
// SecretStore over the freedesktop Secret Service (GNOME Keyring, KWallet, …)
// through libsecret's synchronous calls.
//
// Items carry the attributes "service" and "account" and nothing else is
// matched, so `secret-tool lookup service S account A` finds the same item.
// New items go to the default collection. A locked item is reported as
// Unavailable: lookups and clears never trigger an unlock prompt.
#include "platform/SecretStore.h"

class LibsecretStore final : public SecretStore {
public:
    Lookup lookup(const SecretKey& key) override;
    Outcome store(const SecretKey& key, const QString& label, const QByteArray& secret) override;
    Outcome clear(const SecretKey& key) override;
};
