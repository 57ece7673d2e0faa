#include "platform/FileNameLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

qsizetype FileNameLimit::of(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        errno = 0;
        const long limit = ::pathconf(QFile::encodeName(path).constData(), _PC_NAME_MAX);
        if (limit > 0)
            return std::min<qsizetype>(limit, usual);
        // A folder still to be made is made on its parent's file system.
        if ((errno != ENOENT && errno != ENOTDIR) || path == QStringLiteral("/"))
            return usual;
        path = QFileInfo(path).path();
    }
}
