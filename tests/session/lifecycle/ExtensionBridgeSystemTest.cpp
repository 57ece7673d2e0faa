// The browser extension's hello and caption signals on a private session bus.
#include "session/lifecycle/ExtensionBridge.h"

#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/chunks/FlowSession.h"
#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QDBusMessage>

using namespace std::chrono_literals;

namespace {

// Counts every signal of the extension's interface seen on the bus.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    // Counts the caption signals received on the extension's connection.
    int captions = 0;
public Q_SLOTS:
    void onCaption() { ++captions; }
};

// A hello signal records its FakeClock time and the stored extension version. No caption signal is
// ever sent on the bus during a full session.
TEST(ExtensionBridgeSystemTest, AHelloIsRecordedAndNoCaptionSignalIsEverSent)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    // Two separately named connections to the private bus, one for the app and one standing in for
    // the extension, so every signal really crosses the bus.
    QDBusConnection session = QDBusConnection::connectToBus(bus.address(), QStringLiteral("vt-session"));
    QDBusConnection extension = QDBusConnection::connectToBus(bus.address(), QStringLiteral("vt-extension"));
    ASSERT_TRUE(session.isConnected());
    ASSERT_TRUE(extension.isConnected());

    ScriptedSession scripted(FlowSession::script(), session);
    CaptionState& state = scripted.state();
    // The version is read from settings when the hello is handled.
    scripted.settings().setValue(QStringLiteral("chromeExtVersion"), QStringLiteral("1.4.2"));
    const bool stored = state.sessionToken().size() > 0;
    ASSERT_TRUE(stored);
    SignalCounter counter;
    // Subscribes on the extension's connection to the caption signal from any sender and any
    // object path.
    ASSERT_TRUE(extension.connect(QString(), QString(), ExtensionBridge::interfaceName, ExtensionBridge::captionSignal,
                                  &counter, SLOT(onCaption())));

    EXPECT_EQ(state.extensionLastHello(), std::nullopt);
    const QDateTime before = scripted.clock().now();
    extension.send(QDBusMessage::createSignal(QStringLiteral("/"), ExtensionBridge::interfaceName,
                                              ExtensionBridge::helloSignal));
    ASSERT_TRUE(waitUntil([&] { return state.extensionLastHello().has_value(); }, 10s));
    // The clock is not advanced between the send and the check, so the recorded hello time must
    // equal the earlier now().
    EXPECT_EQ(*state.extensionLastHello(), before);
    EXPECT_EQ(state.extensionVersion(), QStringLiteral("1.4.2"));
    EXPECT_FALSE(state.running());
    EXPECT_TRUE(state.chunks().isEmpty());

    // A whole session with chunks, translations and a stop: nothing is mirrored.
    ASSERT_TRUE(state.start());
    FlowSession::settle();
    scripted.transcriber().deliver(TranscriptEvent::makeFinalized(QStringLiteral("Good morning everyone.")));
    // Ten settled 0.2 s steps give the session 2 s of FakeClock time to cut a chunk and request
    // its translation.
    for (int i = 0; i < 10; ++i) {
        scripted.clock().advance(0.2);
        FlowSession::settle();
    }
    ASSERT_FALSE(scripted.translator().requests.isEmpty());
    scripted.translator().finish(0, QStringLiteral("大家早上好。"));
    state.stop(L10n::tr(QStringLiteral("已停止")));
    // A probe signal sent after the session shows the bus delivered everything before it.
    extension.send(QDBusMessage::createSignal(QStringLiteral("/probe"), ExtensionBridge::interfaceName,
                                              ExtensionBridge::captionSignal));
    // The bus delivers in order, so receiving the probe means any caption signal sent earlier
    // would already have been counted.
    ASSERT_TRUE(waitUntil([&] { return counter.captions > 0; }, 10s));
    EXPECT_EQ(counter.captions, 1); // the probe only
}

} // namespace

#include "ExtensionBridgeSystemTest.moc"
