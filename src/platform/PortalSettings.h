#pragma once
// Reads desktop-wide settings from the freedesktop settings portal
// (org.freedesktop.portal.Settings on the session bus) and follows their changes.
//
// Works without a session bus or without a portal: reads then give none and no
// change is ever reported. Main thread only.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class PortalSettings : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");

    // The instance over the session bus, created on first use.
    static PortalSettings& shared();

    explicit PortalSettings(const QDBusConnection& bus, QObject* parent = nullptr);

    // True when the bus is connected (the portal itself may still be absent).
    bool isConnected() const { return m_bus.isConnected(); }

    // One setting, unwrapped from its D-Bus variants; none when there is no bus,
    // no portal or no such setting. Blocks for at most one round trip.
    std::optional<QVariant> read(const QString& group, const QString& key) const;

Q_SIGNALS:
    void settingChanged(const QString& group, const QString& key, const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
};
