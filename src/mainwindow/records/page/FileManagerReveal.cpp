/*
 * Asks the session bus's FileManager1 service to show a file selected in its folder, without
 * waiting for the answer. Without a bus connection, or when the call answers with an error or
 * times out, it opens the containing folder through the open-folder callback instead.
 */
#include "mainwindow/records/page/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace {
constexpr int answerTimeoutMs = 5000;
}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, OpenFolder openFolder)
    : m_bus(std::move(bus))
    , m_openFolder(std::move(openFolder))
{
    if (!m_openFolder)
        m_openFolder = [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
}

void FileManagerReveal::reveal(const QString& path, QObject* context) const
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    const OpenFolder openFolder = m_openFolder;
    // With no bus connection the folder is opened at once and no call is made.
    if (!m_bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of fully encoded file URIs and a startup id, which is sent empty.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // An answer that does not arrive within 5000 ms counts as an error, which opens the folder.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs));
    QPointer<QObject> alive(context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, openFolder, folder, alive] {
                         watcher->deleteLater();
                         // Nothing is opened if the context has died. The watcher is scheduled for
                         // deletion on every answer.
                         if (alive && watcher->isError())
                             openFolder(folder);
                     });
    // Without a context the watcher still has to go.
    QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);
}
