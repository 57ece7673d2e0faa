/*
 * Keeps secrets and labels in maps keyed by a SecretKey's service and account, behind one mutex so
 * calls from any thread are serialized. lookup() counts lookups, and store() and clear() count
 * writes even when they are refused, so a test can tell a refused write from none. seed() and the
 * readers below change no counter.
 */
#pragma once
// In-memory SecretStore for unit tests. setUnavailable(true) makes every call
// answer as a keyring that cannot be reached; failStores(true) makes only
// writes fail while lookups still answer.
#include "platform/SecretStore.h"

#include <QMutex>
#include <map>
#include <optional>
#include <utility>

class FakeSecretStore final : public SecretStore {
public:
    Lookup lookup(const SecretKey& key) override
    {
        QMutexLocker locker(&m_mutex);
        ++m_lookups;
        // Checked before the map, so even a seeded item is hidden while the keyring is
        // unavailable.
        if (m_unavailable)
            return {Status::Unavailable, {}, QStringLiteral("fake keyring unavailable")};
        const auto it = m_items.find(id(key));
        // A missing item is NoItem, not an error.
        if (it == m_items.end())
            return {Status::NoItem, {}, {}};
        return {Status::Ok, it->second, {}};
    }

    Outcome store(const SecretKey& key, const QString& label, const QByteArray& secret) override
    {
        QMutexLocker locker(&m_mutex);
        ++m_writes;
        // The write is counted before this check, so a refused store still raises writes().
        if (m_unavailable || m_failStores)
            return {Status::Unavailable, QStringLiteral("fake keyring refused the write")};
        m_items[id(key)] = secret;
        // Labels live apart from secrets; seed() sets none, so label() gives an empty string for a
        // seeded item.
        m_labels[id(key)] = label;
        return {Status::Ok, {}};
    }

    Outcome clear(const SecretKey& key) override
    {
        QMutexLocker locker(&m_mutex);
        ++m_writes;
        if (m_unavailable || m_failStores)
            return {Status::Unavailable, QStringLiteral("fake keyring refused the delete")};
        // Erases only the secret: the label entry stays, and clearing a missing key still answers
        // Ok.
        m_items.erase(id(key));
        return {Status::Ok, {}};
    }

    void setUnavailable(bool on) { QMutexLocker locker(&m_mutex); m_unavailable = on; }
    void failStores(bool on) { QMutexLocker locker(&m_mutex); m_failStores = on; }

    // Puts an item in place without counting it as a write.
    void seed(const SecretKey& key, const QByteArray& secret)
    {
        QMutexLocker locker(&m_mutex);
        m_items[id(key)] = secret;
    }
    std::optional<QByteArray> item(const SecretKey& key) const
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_items.find(id(key));
        if (it == m_items.end())
            return std::nullopt;
        return it->second;
    }
    QString label(const SecretKey& key) const
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_labels.find(id(key));
        return it == m_labels.end() ? QString() : it->second;
    }
    int writes() const { QMutexLocker locker(&m_mutex); return m_writes; }
    int lookups() const { QMutexLocker locker(&m_mutex); return m_lookups; }

private:
    static std::pair<QString, QString> id(const SecretKey& key) { return {key.service, key.account}; }

    // mutable so the const readers can lock it.
    mutable QMutex m_mutex;
    std::map<std::pair<QString, QString>, QByteArray> m_items;
    std::map<std::pair<QString, QString>, QString> m_labels;
    bool m_unavailable = false;
    bool m_failStores = false;
    int m_writes = 0;
    int m_lookups = 0;
};
