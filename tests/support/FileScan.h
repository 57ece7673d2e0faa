#pragma once
// Looks for a secret left in the clear anywhere below a folder.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

// Every file under `root` (hidden ones included) whose bytes contain `needle`.
inline QStringList filesContaining(const QString& root, const QByteArray& needle)
{
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            hits << file.fileName();
    }
    return hits;
}
