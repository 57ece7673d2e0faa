#pragma once
// Keeps the system from sleeping or going idle while captions run: logind's
// "sleep:idle" lock in "block" mode (a LogindInhibitor on the system bus),
// held until end().
// Best effort: without a system bus or logind (as in CI) the failure is logged
// once and captions run all the same.
//
// Main thread only.
#include "platform/LogindInhibitor.h"

#include <QDBusConnection>
#include <QString>
#include <optional>

class ActivityToken {
public:
    // `bus` defaults to the system bus; tests pass a private one.
    explicit ActivityToken(std::optional<QDBusConnection> bus = std::nullopt);
    ActivityToken(const ActivityToken&) = delete;
    ActivityToken& operator=(const ActivityToken&) = delete;

    // Asks for the lock (the answer arrives later); a held or asked-for lock is kept.
    void begin(const QString& reason);
    // Releases the lock, also one whose answer has not arrived yet.
    void end();
    bool held() const { return m_lock.held(); }

private:
    QDBusConnection m_bus;
    LogindInhibitor m_lock; // released when destroyed
    bool m_warned = false;
};
