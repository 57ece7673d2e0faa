/*
 * Reads desktop settings from the portal's Settings interface with blocking calls. It also
 * re-emits the portal's SettingChanged signal with plain values. read() tries ReadOne first and
 * falls back to Read, and unwrap() strips the QDBusVariant layers that both return. Without a
 * connected bus there is no signal subscription, and read() returns nothing.
 */
#include "platform/PortalSettings.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {
// Each blocking call can stall the calling thread this long. A fallback to Read() makes two calls,
// so up to 3 s.
constexpr int portalCallTimeoutMs = 1500;

QVariant unwrap(QVariant value)
{
    // Read() wraps the value twice, ReadOne() once.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

PortalSettings& PortalSettings::shared()
{
    // Created on first use and never deleted, so it stays valid until the process exits.
    static PortalSettings* instance = new PortalSettings(QDBusConnection::sessionBus());
    return *instance;
}

PortalSettings::PortalSettings(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
}

std::optional<QVariant> PortalSettings::read(const QString& group, const QString& key) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
        call << group << key;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, portalCallTimeoutMs);
        // A reply without arguments falls through to the check below. Its error name is empty, so
        // read() returns nothing.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return unwrap(reply.arguments().constFirst());
        // Portals older than version 2 only know Read(); anything else is final.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    // Reached only when Read() is also an unknown method.
    return std::nullopt;
}

void PortalSettings::onSettingChanged(const QDBusMessage& message)
{
    // (group: s, key: s, value: v); QtDBus takes no variant slot argument.
    const QVariantList arguments = message.arguments();
    // A signal with fewer than the three expected arguments is dropped.
    if (arguments.size() < 3)
        return;
    Q_EMIT settingChanged(arguments.at(0).toString(), arguments.at(1).toString(), unwrap(arguments.at(2)));
}
