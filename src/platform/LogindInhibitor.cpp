/*
 * Asks logind for the lock with an asynchronous Inhibit call and keeps the returned descriptor as
 * the lock. Requests are numbered through the shared counter m_request. The reply handler keeps
 * only a weak reference to that counter plus its own number, so a release() (which bumps the
 * counter) or destruction (which frees it) makes a late reply be ignored; its descriptor then goes
 * away with the reply.
 */
#include "platform/LogindInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
// If logind does not answer within 5 s, the reply is an error and failed() is emitted.
constexpr int inhibitCallTimeoutMs = 5000;
} // namespace

LogindInhibitor::LogindInhibitor(QDBusConnection bus, QString what, QString mode, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_what(std::move(what))
    , m_mode(std::move(mode))
{
}

LogindInhibitor::~LogindInhibitor()
{
    // Closes any held descriptor and invalidates an outstanding request before the object goes
    // away.
    release();
}

void LogindInhibitor::acquire(const QString& who, const QString& why)
{
    if (held() || m_pending)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << m_what << who << why << m_mode;
    m_pending = true;
    // Example: the first acquire() gets number 1. If release() runs before the answer arrives, the
    // counter becomes 2, so the reply sees 2 != 1 and is ignored.
    const quint64 request = ++*m_request;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, inhibitCallTimeoutMs), this);
    std::weak_ptr<quint64> wanted = m_request;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, wanted, request](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // Dropping the descriptor releases a lock nobody wants any more.
        const auto owner = wanted.lock();
        // A null owner means this object was destroyed. A differing number means release() or a
        // newer acquire() came after this request.
        if (!owner || *owner != request)
            return;
        m_pending = false;
        if (reply.isError() || !reply.value().isValid()) {
            Q_EMIT failed(reply.isError() ? reply.error().message() : QStringLiteral("no descriptor"));
            return;
        }
        m_lock = reply.value();
        Q_EMIT acquired();
    });
}

void LogindInhibitor::release()
{
    ++*m_request; // an answer still on its way is dropped
    m_pending = false;
    m_lock = QDBusUnixFileDescriptor(); // closes our descriptor: logind lets go
}
