#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool AtomicFile::writePrivate(const QString& path, const QByteArray& data, Existing existing,
                              const std::function<bool()>& beforeReplace)
{
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".tmp-XXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeReplace && !beforeReplace())
        return false;

    const QByteArray target = QFile::encodeName(path);
    if (ok) {
        if (existing == Existing::Replace) {
            ok = ::rename(tmpl.constData(), target.constData()) == 0;
        } else {
            // link() refuses an existing name, so a file that appeared meanwhile is never replaced.
            ok = ::link(tmpl.constData(), target.constData()) == 0;
            ::unlink(tmpl.constData());
        }
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        return false;
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return true;
}
