#include "session/transcript/TranscriptWriter.h"

#include "foundation/L10n.h"
#include "foundation/WorkerJob.h"
#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "platform/FileNameLimit.h"
#include "session/transcript/TranscriptNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TranscriptWriter::TranscriptWriter() = default;

TranscriptWriter::~TranscriptWriter()
{
    pool().waitForDone(); // what this writer was asked for is on disk
}

QThreadPool& TranscriptWriter::pool()
{
    // One thread: a start's sweep never runs beside a write or another sweep
    // of this process.
    struct Serial : QThreadPool {
        Serial() { setMaxThreadCount(1); }
    };
    static Serial serial;
    return serial;
}

std::optional<QString> TranscriptWriter::writeNow(const QString& markdown, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return trAny(QStringLiteral("无法创建文件夹 %@"), {folder});
    QString error;
    // A record is readable like any document.
    if (!AtomicFile::write(path, markdown.toUtf8(), AtomicFile::documentMode, AtomicFile::Existing::Replace, {},
                           &error))
        return error;
    return std::nullopt;
}

bool TranscriptWriter::isTemporaryName(const QString& name)
{
    static const QRegularExpression suffix(QStringLiteral("\\.tmp-[A-Za-z0-9]{6}$"));
    return suffix.match(name).hasMatch()
        && TranscriptNaming::isRecordName(name.chopped(AtomicFile::temporarySuffixBytes));
}

namespace {

constexpr int maxRecoveredCopies = 1000;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor that closes itself.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class Leftover { notOurs, live, dead };

// Our writer makes a regular file of its own with one name; a second name
// (a hard link) may reach a file outside the folder.
bool ownFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1;
}

// Opens `name` in `folder` (never through a symbolic link) and, when it is a
// dead write's temporary file of ours, keeps it open and locked in `file`,
// with its status as it is under the lock in `st`.
Leftover examine(int folder, const QByteArray& name, Descriptor& file, struct stat& st,
                 const std::function<void()>& beforeLock)
{
    struct stat named {};
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return Leftover::notOurs; // a pipe or a device is never opened
    // For writing: where flock is carried by record locks (NFS), an exclusive
    // lock needs a descriptor open for writing, as the writer's is.
    file.fd = ::openat(folder, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !ownFile(st))
        return Leftover::notOurs;
    if (beforeLock)
        beforeLock();
    // A live writer holds the lock until its file has taken the record's name.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Leftover::live : Leftover::notOurs;
    // Locked now: no writer of ours works on the file any more, so decide on
    // what it is now. What was seen before the lock may be out of date (a
    // writer seen empty may have written its whole record since and died
    // before its rename), and the name must still be this file (another
    // sweep may have moved it between our open and our lock).
    if (::fstat(file.fd, &st) != 0 || !ownFile(st)
        || ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(st, named))
        return Leftover::notOurs;
    return Leftover::dead;
}

// Gives the open temporary file `file`, the only copy of record `recordName`,
// back under a recovered name in `folder` (open as `dir`: the move is made
// within the folder we hold, whatever its path names by now); the path it
// took, or none.
std::optional<QString> recoverTemporary(const QDir& folder, int dir, const QString& name, const QString& recordName,
                                        const Descriptor& file)
{
    const qsizetype limit = FileNameLimit::of(folder.path());
    const QString from = folder.filePath(name);
    int code = 0;
    for (int copy = 1; copy <= maxRecoveredCopies; ++copy) {
        const QString recovered = TranscriptNaming::recoveredName(recordName, copy, limit);
        const QString target = folder.filePath(recovered);
        code = FileMove::moveNoReplaceAt(dir, name, dir, recovered);
        if (code == 0) {
            // A leftover of an earlier version's write is private; a record is
            // readable like any document. Set on the file we hold, never
            // through a name.
            if (::fchmod(file.fd, AtomicFile::documentMode) != 0)
                qWarning("transcript: cannot make %s readable: %s", qPrintable(target), std::strerror(errno));
            return target;
        }
        if (code != EEXIST)
            break;
    }
    qWarning("transcript: cannot recover %s: %s", qPrintable(from), std::strerror(code));
    return std::nullopt;
}

} // namespace

TranscriptWriter::SweepResult TranscriptWriter::sweepTemporaries(const QString& folderPath,
                                                                const std::function<void(const QString&)>& beforeLock)
{
    SweepResult result;
    const QDir folder(folderPath);
    const QStringList names = folder.entryList({QStringLiteral("*.md.tmp-*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.isEmpty())
        return result;
    Descriptor dir;
    dir.fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return result;
    for (const QString& name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        Descriptor file;
        struct stat st {};
        const std::function<void()> hook = beforeLock ? [&] { beforeLock(name); } : std::function<void()>();
        if (examine(dir.fd, encoded, file, st, hook) != Leftover::dead)
            continue;
        const QString recordName = name.chopped(AtomicFile::temporarySuffixBytes);
        struct stat record {};
        // Killed before its first byte, or its record written since: nothing to keep.
        if (st.st_size == 0
            || ::fstatat(dir.fd, QFile::encodeName(recordName).constData(), &record, AT_SYMLINK_NOFOLLOW) == 0) {
            if (::unlinkat(dir.fd, encoded.constData(), 0) == 0)
                ++result.removed;
        } else if (const std::optional<QString> recovered = recoverTemporary(folder, dir.fd, name, recordName, file)) {
            qWarning("transcript: an interrupted save left the only copy of %s; kept as %s", qPrintable(recordName),
                     qPrintable(*recovered));
            ++result.recovered;
        }
    }
    return result;
}

QCoro::Task<std::optional<QString>> TranscriptWriter::write(QString markdown, QString path, bool sweepFirst)
{
    auto job = [markdown = std::move(markdown), path = std::move(path), sweepFirst] {
        if (sweepFirst)
            sweepTemporaries(QFileInfo(path).absolutePath());
        return writeNow(markdown, path);
    };
    co_return co_await runOnWorker(std::move(job), &pool());
}

void TranscriptWriter::sweepInBackground(QString folder)
{
    pool().start([folder = std::move(folder)] { sweepTemporaries(folder); });
}
