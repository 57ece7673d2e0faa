/*
 * Links the application to the browser extension through D-Bus signals, on the session bus or on a
 * connection passed in. An incoming hello signal updates the extension contact time and version in
 * CaptionState and writes both back to settings. The push methods build QVariantMap payloads and
 * emit each as one caption signal, but only while captionsToExtension() is true. The bridge is
 * parented to the state object, so Qt deletes it together with that object.
 */
#include "session/lifecycle/ExtensionBridge.h"

#include "foundation/Clock.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/preferences/PreferenceKeys.h"

#include <QDBusMessage>

ExtensionBridge::ExtensionBridge(CaptionState& state, std::optional<QDBusConnection> bus)
    : QObject(&state)
    , m_state(state)
    , m_bus(bus ? *bus : QDBusConnection::sessionBus())
{
    // Without a connected bus no hello subscription is made. post() checks the same connection, so
    // every push is then dropped.
    if (m_bus.isConnected())
        m_bus.connect(QString(), QString(), interfaceName, helloSignal, this, SLOT(onHello()));
}

void ExtensionBridge::onHello()
{
    CaptionState& s = m_state;
    const QDateTime now = s.clock().now();
    s.setExtensionLastHello(now);
    // The version comes from settings, not from the signal, and is written back unchanged.
    const QString version = s.settings().value(PreferenceKeys::chromeExtVersion).toString();
    s.setExtensionVersion(version);
    // Stored as seconds with a fraction, e.g. 1500 ms since the epoch is stored as 1.5.
    s.settings().setValue(PreferenceKeys::chromeHostLastHello, double(now.toMSecsSinceEpoch()) / 1000.0);
    s.settings().setValue(PreferenceKeys::chromeExtVersion, version);
}

QVariantMap ExtensionBridge::chunkPayload(const CaptionChunk& chunk, qsizetype index)
{
    return {{QStringLiteral("kind"), QStringLiteral("chunk")},
            {QStringLiteral("seq"), int(index)},
            {QStringLiteral("en"), chunk.en},
            {QStringLiteral("zh"), chunk.zh}};
}

void ExtensionBridge::pushChunk(const CaptionChunk& chunk, qsizetype index)
{
    if (m_state.captionsToExtension())
        post(chunkPayload(chunk, index));
}

void ExtensionBridge::pushPending(const QString& text)
{
    if (m_state.captionsToExtension())
        post({{QStringLiteral("kind"), QStringLiteral("pending")}, {QStringLiteral("en"), text}});
}

void ExtensionBridge::pushStopped()
{
    if (m_state.captionsToExtension())
        post({{QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("state"), QStringLiteral("stopped")}});
}

void ExtensionBridge::pushStartFailed(const QString& detail)
{
    if (m_state.captionsToExtension())
        post({{QStringLiteral("kind"), QStringLiteral("status")},
              {QStringLiteral("state"), QStringLiteral("error")},
              {QStringLiteral("error"), QStringLiteral("start_failed")},
              {QStringLiteral("detail"), detail}});
}

void ExtensionBridge::post(const QVariantMap& payload)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, interfaceName, captionSignal);
    // The map goes out as the signal's single argument, marshalled by Qt as a dictionary of string
    // to variant.
    signal << payload;
    m_bus.send(signal);
}
