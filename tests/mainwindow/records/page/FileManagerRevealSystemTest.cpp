// The reveal of a record on a private session bus: a fake file manager
// receives the record's URI; without one the folder is opened instead.
#include "mainwindow/records/page/FileManagerReveal.h"
#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Exported with ExportAllSlots, its public slots become D-Bus methods of
// org.freedesktop.FileManager1, so ShowItems answers the page's call and appends each call's URI
// list to shown.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        // The startup ID is accepted but never checked by these tests.
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

class FileManagerRevealSystemTest : public ::testing::Test {
protected:
    // Each test gets its own private bus; if it fails to start, the test stops and reports the
    // bus's error text.
    void SetUp() override { ASSERT_TRUE(bus.start()) << qPrintable(bus.error()); }
    // Qt keeps named connections until they are dropped by name, so both names are released here;
    // otherwise the next test would get a connection to a bus that is already gone.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-fm"));
    }
    // While the named connection stays open, every call returns the same connection.
    QDBusConnection client() { return QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-client")); }

    PrivateBus bus;
    QObject context;
    QList<QUrl> opened;
    // It records the folders it is given instead of opening anything, so the fallback can be
    // observed and a successful reveal can be shown to skip it.
    FileManagerReveal::OpenFolder openFolder = [this](const QUrl& folder) { opened.append(folder); };
};

TEST_F(FileManagerRevealSystemTest, TheFileManagerReceivesTheRecordsUri)
{
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-fm"));
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // The path holds a space, non-ASCII characters and '#', so the URI the file manager receives
    // has to be percent-encoded.
    const QString path = QStringLiteral("/tmp/records/2026-03-01 周会 #1.md");
    FileManagerReveal(client(), openFolder).reveal(path, &context);
    ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    // The file manager receives exactly one URI, the fully encoded file URL of the record.
    EXPECT_EQ(manager.shown.first(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(manager.shown.first().first().startsWith(QStringLiteral("file:///tmp/records/2026-03-01%20")));
    // This lets any pending reply or fallback run before the test checks that the folder was not
    // opened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileManagerRevealSystemTest, WithoutAFileManagerTheFolderOpens)
{
    // No service owns the FileManager1 name on this bus, so the call fails and the folder opener
    // receives the record's parent folder.
    FileManagerReveal(client(), openFolder).reveal(QStringLiteral("/tmp/records/a.md"), &context);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/records"))});
}

} // namespace

#include "FileManagerRevealSystemTest.moc"
