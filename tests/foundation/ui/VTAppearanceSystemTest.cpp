// The system appearance read from a settings portal on a private bus: a fake
// portal answers on its own thread, as the desktop's would from its process.
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTPalette.h"
#include "platform/PortalSettings.h"
#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QPalette>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The portal group and key for the colour scheme. In these tests 1 reads as dark, 2 as light, and
// 0 as no preference, in which case the palette decides.
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// Its slots are exported as the portal's Settings interface. The values sit behind a mutex because
// the test thread calls set() while the slots run on the portal's own thread.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void set(const QString& group, const QString& key, const QVariant& value)
    {
        QMutexLocker lock(&m_mutex);
        // Group and key are joined with a newline to form one hash key.
        m_values.insert(group + QLatin1Char('\n') + key, value);
    }
    void setReadOneKnown(bool known)
    {
        QMutexLocker lock(&m_mutex);
        m_readOneKnown = known;
    }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        bool known;
        {
            QMutexLocker lock(&m_mutex);
            known = m_readOneKnown;
        }
        // With ReadOne marked unknown, the client gets an UnknownMethod error, which pushes it to
        // the older Read call.
        if (!known) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            // Once sendErrorReply has been called, Qt sends the error as the reply and ignores
            // this return value.
            return {};
        }
        return QDBusVariant(lookup(group, key));
    }

    // The older call wraps the value in a second variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(lookup(group, key))));
    }

private:
    QVariant lookup(const QString& group, const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        const QVariant value = m_values.value(group + QLatin1Char('\n') + key);
        // A key that was never set gets the portal's NotFound error, which the client is expected
        // to read as nullopt. The 0u below is ignored because the error is sent as the reply
        // instead.
        if (!value.isValid())
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found"));
        return value.isValid() ? value : QVariant(0u);
    }

    QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    bool m_readOneKnown = true;
};

class VTAppearanceSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts its own private bus, and the application palette is saved so TearDown
        // can put it back.
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        m_original = QApplication::palette();
        static int serial = 0;
        // A counter gives the connections new names in every test, so a connection left over from
        // an earlier test under the same name is never reused.
        const QString suffix = QString::number(++serial);
        // The portal and the client get separate connections, so calls reach the portal over the
        // bus like calls to another process.
        portalConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal-") + suffix);
        clientConnection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client-") + suffix);
        ASSERT_TRUE(portalConnection.isConnected());
        ASSERT_TRUE(clientConnection.isConnected());
    }

    void TearDown() override
    {
        // The object is unregistered and both connections dropped before the portal thread is
        // stopped.
        portalConnection.unregisterObject(PortalSettings::objectPath);
        QDBusConnection::disconnectFromBus(portalConnection.name());
        QDBusConnection::disconnectFromBus(clientConnection.name());
        // The portal is moved back by a blocking call run on its own thread, because moveToThread
        // must be called from the thread the object currently lives in.
        if (portalThread.isRunning()) {
            // Back to this thread, where the portal object is destroyed.
            QMetaObject::invokeMethod(&portal, [this] { portal.moveToThread(QApplication::instance()->thread()); },
                                      Qt::BlockingQueuedConnection);
            portalThread.quit();
            portalThread.wait();
        }
        // Restores the palette that SetUp saved, undoing both setPaletteDark and any palette the
        // appearance applied.
        QApplication::setPalette(m_original);
    }

    void publishPortal()
    {
        ASSERT_TRUE(portalConnection.registerObject(PortalSettings::objectPath, &portal,
                                                    QDBusConnection::ExportAllSlots));
        // The client finds the portal by this well-known name, and only once it is registered.
        ASSERT_TRUE(portalConnection.registerService(PortalSettings::serviceName));
        // Registered first: registration gives the portal helper children,
        // which must move to its thread with it.
        portal.moveToThread(&portalThread);
        portalThread.start();
    }

    // Changes a value and announces it as the portal does.
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // The value is stored before the signal goes out, so a client that reads it again on the
        // signal sees the new value.
        portal.set(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(PortalSettings::objectPath, PortalSettings::interfaceName,
                                                         QStringLiteral("SettingChanged"));
        // The signal carries group, key and the value wrapped in a D-Bus variant.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalConnection.send(signal));
    }

    // Only the Window colour changes. It is what the appearance falls back on when the portal
    // states no preference.
    void setPaletteDark(bool dark)
    {
        QPalette palette = m_original;
        palette.setColor(QPalette::Window, dark ? QColor(0x202020) : QColor(0xEFEFEF));
        QApplication::setPalette(palette);
    }

    PrivateBus bus;
    FakePortal portal;
    QThread portalThread;
    // Each connection is empty until SetUp connects it to the private bus.
    QDBusConnection portalConnection{QString()};
    QDBusConnection clientConnection{QString()};
    QPalette m_original;
};

TEST_F(VTAppearanceSystemTest, FollowsThePortalPreferenceOverThePalette)
{
    // The palette says dark but the portal says 2, and the portal wins, so the result is Light.
    setPaletteDark(true);
    portal.set(appearanceGroup, colorScheme, 2u);
    publishPortal();
    PortalSettings settings(clientConnection);
    VTAppearance appearance(&settings);
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Light);

    QSignalSpy changed(&appearance, &VTAppearance::systemChanged);
    change(appearanceGroup, colorScheme, 1u);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Dark);

    // Other settings are no concern; "no preference" hands back to the palette.
    setPaletteDark(false);
    // With a stated preference, a lighter palette alone does not change the result.
    ASSERT_EQ(appearance.system(), VTAppearanceMode::Dark);
    // A setting from another group must not emit systemChanged. The final count of 2 confirms that
    // only the two colour-scheme changes did.
    change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 2u);
    change(appearanceGroup, colorScheme, 0u);
    ASSERT_TRUE(changed.wait(10000)) << int(appearance.system()) << " " << changed.count();
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Light);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(VTAppearanceSystemTest, OlderPortalsAnswerThroughRead)
{
    setPaletteDark(false);
    portal.set(appearanceGroup, colorScheme, 1u);
    portal.setReadOneKnown(false);
    publishPortal();
    PortalSettings settings(clientConnection);
    // The fallback to Read unwraps the nested variant down to the plain value 1.
    EXPECT_EQ(settings.read(appearanceGroup, colorScheme), QVariant(1u));
    VTAppearance appearance(&settings);
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Dark);
}

TEST_F(VTAppearanceSystemTest, WithoutAPreferenceOrPortalThePaletteDecides)
{
    setPaletteDark(true);
    {
        // Nothing owns the portal name on this bus.
        PortalSettings settings(clientConnection);
        // With no owner of the portal name, the read gives nullopt and the dark palette decides.
        EXPECT_EQ(settings.read(appearanceGroup, colorScheme), std::nullopt);
        EXPECT_EQ(VTAppearance(&settings).system(), VTAppearanceMode::Dark);
    }
    // This time the portal is present but the key is missing, and the result is the same.
    publishPortal(); // a portal that has no such setting
    PortalSettings settings(clientConnection);
    EXPECT_EQ(settings.read(appearanceGroup, colorScheme), std::nullopt);
    EXPECT_EQ(VTAppearance(&settings).system(), VTAppearanceMode::Dark);
}

// Qt's own controls follow a stated preference through the application
// palette; with none stated the platform's palette is handed back.
TEST_F(VTAppearanceSystemTest, TheApplicationPaletteFollowsAStatedPreference)
{
    setPaletteDark(false);
    const QColor platformWindow = m_original.color(QPalette::Window);
    portal.set(appearanceGroup, colorScheme, 1u);
    publishPortal();
    PortalSettings settings(clientConnection);
    VTAppearance appearance(&settings);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QApplication::processEvents(); // Qt hands a new application palette to the windows it has made
    const auto editBase = [edit] { return edit->palette().color(QPalette::Base); };
    const auto baseOf = [](VTAppearanceMode mode) { return VTPalette::of(mode).color(QPalette::Base); };
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Dark);
    QApplication::processEvents();
    EXPECT_NE(editBase(), baseOf(VTAppearanceMode::Dark)) << "only an instance that drives the application palette changes it";

    // The application palette is driven only once this is turned on. The wait is needed because
    // the new palette reaches the widgets through events.
    appearance.setDrivesApplicationPalette(true);
    ASSERT_TRUE(waitUntil([&] { return editBase() == baseOf(VTAppearanceMode::Dark); }));
    // Dark text on a dark base would fail this: the text must be light, with lightness above 200.
    EXPECT_GT(edit->palette().color(QPalette::Text).lightness(), 200);

    change(appearanceGroup, colorScheme, 2u);
    ASSERT_TRUE(waitUntil([&] { return editBase() == baseOf(VTAppearanceMode::Light); }));
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Light);
    EXPECT_LT(edit->palette().color(QPalette::Text).lightness(), 60);

    // No preference: the palette is the platform's again, and decides (light).
    change(appearanceGroup, colorScheme, 0u);
    // Success means the Window colour equals the palette saved before the test, which is the
    // platform's own, and that palette is light.
    ASSERT_TRUE(waitUntil([&] { return QApplication::palette().color(QPalette::Window) == platformWindow; }))
        << QApplication::palette().color(QPalette::Window).name().toStdString();
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Light);
}

} // namespace

#include "VTAppearanceSystemTest.moc"
