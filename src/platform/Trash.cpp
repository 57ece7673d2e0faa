/*
 * Moves an item into a freedesktop.org trash and can later drop the description of an item taken
 * back out. moveToTrash resolves the path and compares its device with the data folder's to choose
 * between the home trash and the mount point's .Trash-$uid. It refuses the root folder and
 * anything already inside the chosen trash, then builds the .trashinfo text once. It then walks
 * candidate names, claiming each by creating its info file exclusively before moving the item with
 * no replacement. discardInfo works out an item's info file from its files/ path alone and deletes
 * it once the item is gone.
 */
#include "platform/Trash.h"

#include "foundation/SystemErrorText.h"
#include "platform/FileMove.h"
#include "platform/PosixWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int code)
{
    return SystemErrorText::describe(code);
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Uses XDG_DATA_HOME only when it is set and absolute; a relative value is ignored in favour of
// ~/.local/share.
QString dataHome()
{
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

// Uses lstat, so for a symbolic link this is the link's own device, not its target's; on failure
// `ok` is false and errno is left for the caller.
dev_t deviceOf(const QByteArray& path, bool* ok)
{
    struct stat st {};
    *ok = ::lstat(path.constData(), &st) == 0;
    return st.st_dev;
}

// The mount point holding `path`: the highest ancestor on the same device.
QString topDirectory(const QString& path, dev_t device)
{
    // Climbs one parent at a time and stops at "/" (its parent is itself) or at the first parent
    // that is on another device or cannot be stat'ed. Example: item /media/usb/docs/a.md with
    // /media/usb mounted; /media is on the root device, so /media/usb is returned.
    QString top = path;
    for (;;) {
        const QString parent = QFileInfo(top).absolutePath();
        if (parent == top)
            return top;
        struct stat st {};
        if (::stat(QFile::encodeName(parent).constData(), &st) != 0 || st.st_dev != device)
            return top;
        top = parent;
    }
}

// A trash folder with files/ and info/ below it, usable by this user.
struct TrashRoot {
    QString root;
    QString pathBase; // what Path= is relative to; empty for absolute paths
};

// Stops at the first folder that cannot be made; the error names the trash root rather than files/
// or info/.
bool prepareRoot(const TrashRoot& trash, QString* error)
{
    for (const char* sub : {"files", "info"}) {
        const int code = FileMove::makeFolders(trash.root + QLatin1Char('/') + QLatin1String(sub), true);
        if (code != 0)
            return fail(error, QStringLiteral("%1: %2").arg(trash.root, errnoText(code)));
    }
    return true;
}

// $topdir/.Trash-$uid: created when missing; an existing one must be our own
// real folder (not a link someone else planted).
bool topDirTrash(const QString& top, TrashRoot* out, QString* error)
{
    // Named after the real user id; the same id is required of the folder's owner below.
    const QString root = top + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const QByteArray name = QFile::encodeName(root);
    // EEXIST is accepted here; the lstat check then decides whether the existing entry is usable,
    // and a symbolic link fails S_ISDIR because lstat does not follow it.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("%1: %2").arg(root, errnoText(errno)));
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return fail(error, QStringLiteral("%1: not a usable trash folder").arg(root));
    *out = {root, top};
    return true;
}

// Attempt 1 keeps the name; later attempts put the number before the last extension. "a.md" gives
// "a.2.md", "a.tar.gz" gives "a.tar.2.gz", and with no dot or only a leading one ".bashrc" gives
// ".bashrc.2".
QString candidateName(const QString& name, int attempt)
{
    if (attempt == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char('.') + QString::number(attempt);
    return name.left(dot) + QLatin1Char('.') + QString::number(attempt) + name.mid(dot);
}

QByteArray trashInfo(const QString& pathValue)
{
    // Slashes stay unencoded so Path= keeps its folder structure; the date is local time with no
    // zone.
    QByteArray info("[Trash Info]\nPath=");
    info += QUrl::toPercentEncoding(pathValue, "/");
    info += "\nDeletionDate=";
    info += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    info += '\n';
    return info;
}

bool writeInfo(int fd, const QByteArray& info)
{
    // The fsync means the description is on disk before the item moves; on failure errno is left
    // from whichever call failed.
    return PosixWrite::all(fd, info.constData(), info.size()) && ::fsync(fd) == 0;
}

} // namespace

QString Trash::homeTrash()
{
    return dataHome() + QStringLiteral("/Trash");
}

QString Trash::moveToTrash(const QString& path, QString* error)
{
    if (error)
        error->clear();
    // absoluteFilePath does not resolve links, so a link is trashed as itself, which matches the
    // lstat below.
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray itemName = QFile::encodeName(item);
    bool ok = false;
    const dev_t itemDevice = deviceOf(itemName, &ok);
    if (!ok) {
        fail(error, QStringLiteral("%1: %2").arg(item, errnoText(errno)));
        return {};
    }
    if (item == QLatin1String("/")) {
        fail(error, QStringLiteral("/: cannot be trashed"));
        return {};
    }

    // The home trash when the item shares its filesystem (the data folder is
    // created first, so the comparison is with the folder the trash lives in).
    TrashRoot trash{homeTrash(), {}};
    // The data folder is created first so that it can be stat'ed; the home trash itself may not
    // exist yet.
    if (const int code = FileMove::makeFolders(dataHome()); code != 0) {
        fail(error, QStringLiteral("%1: %2").arg(dataHome(), errnoText(code)));
        return {};
    }
    struct stat home {};
    if (::stat(QFile::encodeName(dataHome()).constData(), &home) != 0) {
        fail(error, QStringLiteral("%1: %2").arg(dataHome(), errnoText(errno)));
        return {};
    }
    // An item on another device goes to its mount point's trash; if that cannot be used the call
    // fails instead of moving the item across devices.
    if (home.st_dev != itemDevice) {
        const QString top = topDirectory(QFileInfo(item).absolutePath(), itemDevice);
        if (!topDirTrash(top, &trash, error))
            return {};
        if (item.startsWith(trash.root + QLatin1Char('/')) || item == trash.root) {
            fail(error, QStringLiteral("%1: already in the trash").arg(item));
            return {};
        }
    } else if (item.startsWith(trash.root + QLatin1Char('/')) || item == trash.root) {
        fail(error, QStringLiteral("%1: already in the trash").arg(item));
        return {};
    }
    if (!prepareRoot(trash, error))
        return {};

    // Absolute path for the home trash, relative to the mount point otherwise. Example: item
    // /media/usb/docs/a.md with top /media/usb gives "docs/a.md".
    const QString pathValue = trash.pathBase.isEmpty() ? item : QDir(trash.pathBase).relativeFilePath(item);
    // Built once, so every attempt records the same path and deletion date.
    const QByteArray info = trashInfo(pathValue);
    const QString name = QFileInfo(item).fileName();
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const QString candidate = candidateName(name, attempt);
        const QString infoPath = trash.root + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        const QString filesPath = trash.root + QStringLiteral("/files/") + candidate;
        const QByteArray infoName = QFile::encodeName(infoPath);
        // O_EXCL makes creating the info file the claim on this name; another caller trying the
        // same name gets EEXIST and moves on.
        const int fd = ::open(infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(error, QStringLiteral("%1: %2").arg(infoPath, errnoText(errno)));
            return {};
        }
        const bool written = writeInfo(fd, info);
        // Saved before close, which may change errno.
        const int writeCode = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoName.constData());
            fail(error, QStringLiteral("%1: %2").arg(infoPath, errnoText(writeCode)));
            return {};
        }
        // The info file is ours now; a leftover item under that name (an
        // orphan without its info) makes us try the next name.
        const int code = FileMove::moveNoReplace(item, filesPath);
        if (code == 0)
            return filesPath;
        ::unlink(infoName.constData());
        if (code == EEXIST)
            continue;
        fail(error, QStringLiteral("%1: %2").arg(item, errnoText(code)));
        return {};
    }
    // All 10000 candidate names had an info file or a leftover item.
    fail(error, QStringLiteral("%1: no free name in the trash").arg(item));
    return {};
}

void Trash::discardInfo(const QString& trashedPath)
{
    // The info path is derived by position only. Example: .../Trash/files/a.2.md maps to
    // .../Trash/info/a.2.md.trashinfo; a failed unlink is ignored.
    const QFileInfo item(trashedPath);
    const QDir files = item.absoluteDir();
    if (files.dirName() != QLatin1String("files") || FileMove::exists(trashedPath))
        return;
    const QString info = QFileInfo(files.absolutePath()).absolutePath() + QStringLiteral("/info/") + item.fileName()
        + QStringLiteral(".trashinfo");
    ::unlink(QFile::encodeName(info).constData());
}
