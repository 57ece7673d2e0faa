#pragma once
// The browser extension's side door, as session-bus D-Bus signals on the
// interface "com.vantorel.extension".
//
// The hello observer (signal "hello", any sender, any path) records when the
// extension last made contact and the extension version the settings hold
// ("chromeHostLastHello", "chromeExtVersion"); it changes nothing else. The
// caption payloads ("chunk", "pending", "status") are built and sent as the
// signal "caption" only while captionsToExtension is true, which nothing in
// the application sets.
//
// Main thread only.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <optional>

class CaptionState;
struct CaptionChunk;

class ExtensionBridge : public QObject {
    Q_OBJECT
public:
    static inline const QString interfaceName = QStringLiteral("com.vantorel.extension");
    static inline const QString objectPath = QStringLiteral("/com/vantorel/extension");
    static inline const QString helloSignal = QStringLiteral("hello");
    static inline const QString captionSignal = QStringLiteral("caption");

    // `bus` defaults to the session bus; without one nothing is observed.
    explicit ExtensionBridge(CaptionState& state, std::optional<QDBusConnection> bus = std::nullopt);

    void pushChunk(const CaptionChunk& chunk, qsizetype index);
    void pushPending(const QString& text);
    void pushStopped();
    void pushStartFailed(const QString& detail);

    // The payloads as sent.
    static QVariantMap chunkPayload(const CaptionChunk& chunk, qsizetype index);

public Q_SLOTS:
    void onHello();

private:
    void post(const QVariantMap& payload);

    CaptionState& m_state;
    QDBusConnection m_bus;
};
