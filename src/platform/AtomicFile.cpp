#include "platform/AtomicFile.h"

#include "foundation/SystemErrorText.h"
#include "platform/PosixWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_beforeLockHookMutex;
std::function<void()> g_beforeLockHook;

// Records the first failure only: later clean-up steps must not hide its cause.
void noteFailure(QString* error, const char* step, int code)
{
    if (error && error->isEmpty()) {
        // The user reads our words; the step and the system's text go to the log.
        *error = SystemErrorText::describe(code);
        qWarning("atomic write: %s: %s", step, qPrintable(SystemErrorText::system(code)));
    }
}

void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates the temporary file from the template `tmpl` (its name filled in)
// and locks it; the descriptor, or -1 with errno set.
int createLocked(QByteArray& tmpl)
{
    const QByteArray pattern = tmpl;
    for (int attempt = 0; attempt < 3; ++attempt) {
        tmpl = pattern;
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC); // created with mode 0600
        if (fd < 0)
            return -1;
        std::function<void()> hook;
        {
            QMutexLocker locker(&g_beforeLockHookMutex);
            hook = g_beforeLockHook;
        }
        if (hook)
            hook();
        // A file system without locks still takes the write, unlocked.
        int rc;
        do
            rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        // Between the creation and the lock a sweep may have taken the empty
        // file for a dead write's and removed it: then the name is no longer ours.
        struct stat mine {}, named {};
        if (rc != 0 || (::fstat(fd, &mine) == 0 && ::lstat(tmpl.constData(), &named) == 0
                        && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

void AtomicFile::setBeforeLockHookForTesting(std::function<void()> hook)
{
    QMutexLocker locker(&g_beforeLockHookMutex);
    g_beforeLockHook = std::move(hook);
}

bool AtomicFile::write(const QString& path, const QByteArray& data, mode_t mode, Existing existing,
                       const std::function<bool()>& beforeReplace, QString* error)
{
    if (error)
        error->clear();
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".tmp-XXXXXX"));
    static_assert(sizeof(".tmp-XXXXXX") - 1 == temporarySuffixBytes);
    const int fd = createLocked(tmpl);
    if (fd < 0) {
        noteFailure(error, "create", errno);
        return false;
    }
    bool ok = true;
    // On the descriptor: the file takes the target's name with its mode, and
    // nothing is set through a name afterwards. The fsync below keeps it.
    if (::fchmod(fd, mode) != 0) {
        noteFailure(error, "chmod", errno);
        ok = false;
    } else if (!PosixWrite::all(fd, data.constData(), data.size())) {
        noteFailure(error, "write", errno);
        ok = false;
    } else if (::fsync(fd) != 0) {
        noteFailure(error, "fsync", errno);
        ok = false;
    }
    if (ok && beforeReplace && !beforeReplace()) {
        noteFailure(error, "replace", ECANCELED);
        ::close(fd);
        return false;
    }

    const QByteArray target = QFile::encodeName(path);
    if (ok) {
        if (existing == Existing::Replace) {
            ok = ::rename(tmpl.constData(), target.constData()) == 0;
            if (!ok)
                noteFailure(error, "rename", errno);
        } else {
            // link() refuses an existing name, so a file that appeared meanwhile is never replaced.
            ok = ::link(tmpl.constData(), target.constData()) == 0;
            if (!ok)
                noteFailure(error, "link", errno);
            ::unlink(tmpl.constData());
        }
    }
    if (!ok)
        ::unlink(tmpl.constData());
    // The lock goes with the last descriptor, once the temporary name is gone.
    // The data is on disk already (fsync): a failing close loses nothing.
    ::close(fd);
    if (!ok)
        return false;
    syncDirectory(QFileInfo(path).absolutePath());
    return true;
}
