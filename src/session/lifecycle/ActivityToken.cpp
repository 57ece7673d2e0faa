/*
 * Wraps a logind sleep and idle inhibitor on the given bus or the system bus, and logs at most one
 * warning for a missing bus or a refused lock.
 */
#include "session/lifecycle/ActivityToken.h"

#include "foundation/Log.h"

ActivityToken::ActivityToken(std::optional<QDBusConnection> bus)
    : m_bus(bus ? *bus : QDBusConnection::systemBus())
    , m_lock(m_bus, QStringLiteral("sleep:idle"), QStringLiteral("block"))
{
    // begin uses the same m_warned flag, so whichever warning comes first silences the other.
    QObject::connect(&m_lock, &LogindInhibitor::failed, &m_lock, [this](const QString& message) {
        if (!m_warned)
            qCWarning(lcAudioTap) << "logind refused the sleep inhibitor:" << message;
        m_warned = true;
    });
}

void ActivityToken::begin(const QString& reason)
{
    if (!m_bus.isConnected()) {
        if (!m_warned)
            qCWarning(lcAudioTap) << "no system bus: the system may sleep while captions run";
        m_warned = true;
        return;
    }
    m_lock.acquire(QStringLiteral("Vantorel"), reason);
}

void ActivityToken::end()
{
    m_lock.release();
}
