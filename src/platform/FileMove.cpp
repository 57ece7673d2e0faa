/*
 * Moves files without overwriting. It tries renameat2 with RENAME_NOREPLACE first and falls back
 * to link-then-unlink where the flag is unsupported. Across filesystems it copies a regular file
 * and then removes the source. Each path reports an errno value, with 0 for success. makeFolders
 * walks an absolute path one component at a time, creating what is missing.
 */
#include "platform/FileMove.h"

#include "platform/PosixWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// The flag's value as the Linux kernel defines it, for C library headers that lack the name.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

// Copies a regular file to a target that must not exist yet, then removes the
// source (names relative to their folders). On failure the partial target is
// removed and the source stays.
int copyThenRemove(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW inspects a symbolic link itself, so a link is refused below rather than
    // its target copied.
    if (::fstatat(fromFolder, from.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EXDEV; // folders and links are not copied across filesystems
    const int in = ::openat(fromFolder, from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL makes creation fail with EEXIST if anything already has the target name; the source's
    // permission bits are carried over.
    const int out = ::openat(toFolder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return code;
    }
    int code = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            code = errno;
            break;
        }
        if (n == 0)
            break;
        if (!PosixWrite::all(out, buffer, n)) {
            code = errno;
            break;
        }
    }
    if (code == 0 && ::fsync(out) != 0)
        code = errno;
    if (::close(out) != 0 && code == 0)
        code = errno;
    ::close(in);
    // The source is removed only after the copy is flushed and closed; if that removal fails the
    // copy is deleted again, so the source remains the one copy.
    if (code == 0 && ::unlinkat(fromFolder, from.constData(), 0) != 0)
        code = errno;
    if (code != 0)
        ::unlinkat(toFolder, to.constData(), 0);
    return code;
}

} // namespace

int FileMove::moveNoReplace(const QString& from, const QString& to)
{
    return moveNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int FileMove::moveNoReplaceAt(int fromFolder, const QString& from, int toFolder, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(fromFolder, source.constData(), toFolder, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int code = errno;
    // These codes are taken to mean that the flag, or renameat2 itself, is not supported here.
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        // The filesystem has no RENAME_NOREPLACE: link() refuses an existing name.
        if (::linkat(fromFolder, source.constData(), toFolder, target.constData(), 0) != 0)
            return errno == EXDEV ? copyThenRemove(fromFolder, source, toFolder, target) : errno;
        // With both names linked, a failed unlink of the source removes the new name again, so the
        // move does not leave the file under two names.
        if (::unlinkat(fromFolder, source.constData(), 0) != 0) {
            const int unlinkCode = errno;
            ::unlinkat(toFolder, target.constData(), 0);
            return unlinkCode;
        }
        return 0;
    }
    if (code == EXDEV) {
        struct stat st {};
        // renameat2 refused because the names are on different filesystems; an existing target is
        // reported as EEXIST before any copying starts.
        return ::fstatat(toFolder, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            ? EEXIST
            : copyThenRemove(fromFolder, source, toFolder, target);
    }
    return code;
}

bool FileMove::exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

int FileMove::makeFolders(const QString& path, bool privateMode)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        // stat follows links, so a symbolic link to a folder counts as a folder and is walked
        // through.
        if (::stat(name.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        // A name that appeared between the stat and the mkdir is passed over as EEXIST rather than
        // reported.
        if (::mkdir(name.constData(), privateMode ? 0700 : 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}
