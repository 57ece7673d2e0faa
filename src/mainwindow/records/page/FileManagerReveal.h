#pragma once
// "在文件管理器中显示": asks the desktop's file manager, over the session bus
// (org.freedesktop.FileManager1.ShowItems), to show the record's file
// selected in its folder. When no file manager answers, the folder is opened
// instead. The outcome is not reported. Main thread.
#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

class FileManagerReveal {
public:
    using OpenFolder = std::function<void(const QUrl& folder)>;

    // `openFolder` defaults to the desktop's default handler for folders.
    explicit FileManagerReveal(QDBusConnection bus = QDBusConnection::sessionBus(), OpenFolder openFolder = {});

    // The answer (or its absence) is handled on `context`'s thread and
    // dropped when `context` is gone.
    void reveal(const QString& path, QObject* context) const;

private:
    QDBusConnection m_bus;
    OpenFolder m_openFolder;
};
