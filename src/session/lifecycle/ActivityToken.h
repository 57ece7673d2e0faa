#pragma once
// Keeps the system from sleeping or going idle while captions run: an inhibitor
// lock ("sleep:idle") taken from logind over the system bus, held until end().
// Best effort: without a system bus or logind (as in CI) the failure is logged
// once and captions run all the same.
//
// Main thread only.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <memory>
#include <optional>

class ActivityToken {
public:
    // `bus` defaults to the system bus; tests pass a private one.
    explicit ActivityToken(std::optional<QDBusConnection> bus = std::nullopt);
    ~ActivityToken();
    ActivityToken(const ActivityToken&) = delete;
    ActivityToken& operator=(const ActivityToken&) = delete;

    // Asks for the lock (the answer arrives later); a held lock is kept.
    void begin(const QString& reason);
    // Releases the lock, also one whose answer has not arrived yet.
    void end();
    bool held() const { return m_lock.isValid(); }

private:
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
    std::shared_ptr<quint64> m_request = std::make_shared<quint64>(0); // the answer still wanted
    bool m_warned = false;
};
