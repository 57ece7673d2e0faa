#include "session/lifecycle/ActivityToken.h"

#include "foundation/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int callTimeoutMs = 5000;
} // namespace

ActivityToken::ActivityToken(std::optional<QDBusConnection> bus)
    : m_bus(bus ? *bus : QDBusConnection::systemBus())
{
}

ActivityToken::~ActivityToken()
{
    end();
}

void ActivityToken::begin(const QString& reason)
{
    if (held())
        return;
    if (!m_bus.isConnected()) {
        if (!m_warned)
            qCWarning(lcAudioTap) << "no system bus: the system may sleep while captions run";
        m_warned = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Vantorel") << reason << QStringLiteral("block");
    const quint64 request = ++*m_request;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs));
    std::weak_ptr<quint64> wanted = m_request;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, wanted, request](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                         // Dropping the descriptor releases a lock nobody wants any more.
                         const auto owner = wanted.lock();
                         if (!owner || *owner != request)
                             return;
                         if (reply.isError()) {
                             if (!m_warned)
                                 qCWarning(lcAudioTap) << "logind refused the sleep inhibitor:" << reply.error().message();
                             m_warned = true;
                             return;
                         }
                         m_lock = reply.value();
                     });
}

void ActivityToken::end()
{
    ++*m_request; // an answer still on its way is dropped
    m_lock = QDBusUnixFileDescriptor(); // closes our descriptor: logind releases the lock
}
