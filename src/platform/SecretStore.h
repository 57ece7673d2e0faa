#pragma once
// Secrets kept in the desktop keyring, one item per (service, account) pair.
//
// Every call tells three outcomes apart: the keyring answered with the item,
// the keyring answered that there is no such item, and the keyring could not
// be asked at all (no Secret Service, no session bus, keyring locked). Callers
// must treat the last one as "unknown", never as "no secret".
//
// Implementations are safe to call from any thread. Calls may block on a
// D-Bus round trip; keep them off tight UI loops.
#include <QByteArray>
#include <QString>

struct SecretKey {
    QString service;
    QString account;
};

class SecretStore {
public:
    enum class Status {
        Ok,          // the call did what was asked (lookup: the item exists)
        NoItem,      // lookup only: the keyring answered and holds no such item
        Unavailable, // the keyring could not be reached, or is locked
    };

    struct Lookup {
        Status status = Status::Unavailable;
        QByteArray secret; // the item's bytes when status is Ok
        QString detail;    // why the keyring was unavailable, for logs; never a secret
        bool found() const { return status == Status::Ok; }
        bool unavailable() const { return status == Status::Unavailable; }
        // The secret as text: empty unless found and valid UTF-8.
        QString text() const;
    };

    struct Outcome {
        Status status = Status::Unavailable; // Ok or Unavailable
        QString detail;
        bool ok() const { return status == Status::Ok; }
    };

    virtual ~SecretStore() = default;

    virtual Lookup lookup(const SecretKey& key) = 0;
    // Puts `secret` under `key`, replacing whatever the item held before.
    // `label` is the item's name in keyring managers.
    virtual Outcome store(const SecretKey& key, const QString& label, const QByteArray& secret) = 0;
    // Removes every item under `key`; Ok when none is left (also when there was none).
    virtual Outcome clear(const SecretKey& key) = 0;

    // The desktop keyring of this session (the Secret Service through libsecret).
    static SecretStore& system();
};
