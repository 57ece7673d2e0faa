/*
 * Unpacks tar and zip archives with libarchive into a destination folder, enforcing path rules and
 * size caps. extract walks the entries in order. Each name goes through safeRelativePath and its
 * parent folders are created. The entry then becomes a hard link to an already unpacked file, a
 * folder, a symbolic link, or a regular file written by writeFile. A single `budget` is passed by
 * reference into every writeFile call, so all files together share limits.maxBytes, while
 * `entries` caps how many headers are read. The cancellation flag is polled before each header and
 * each data block, and the first problem returned ends extraction.
 */
#include "pipeline/speech/ModelArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ModelArchive {

namespace {

// Lets unique_ptr free the reader on every return path out of extract.
struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Prefers the UTF-8 path when libarchive has one and falls back to the raw name in the local
// encoding. An empty result is later refused by safeRelativePath.
QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return {};
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool isCancelled(const std::atomic<bool>* cancelled)
{
    // A relaxed load is enough, since only the flag itself is read and no other data is published
    // with it.
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

QString cancelledText() { return QStringLiteral("unpacking cancelled"); }

QString tooLargeText(const Limits& limits)
{
    return QStringLiteral("archive unpacks to more than %1 bytes").arg(limits.maxBytes);
}

// Loops over short writes and retries calls interrupted by a signal. Any other failure returns
// false with errno left for errnoText.
bool writeAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeZeros(int fd, qint64 count)
{
    // Uses one static 64 KiB block of zeros, so 150000 bytes are written as 65536, 65536 and
    // 18928.
    static const char zeros[64 * 1024] = {};
    while (count > 0) {
        const size_t n = size_t(std::min<qint64>(count, qint64(sizeof zeros)));
        if (!writeAll(fd, zeros, n))
            return false;
        count -= qint64(n);
    }
    return true;
}

// Writes the entry's data front to back. A gap before a data block (a hole of
// a sparse entry) is written out as zeros and counts toward `budget` like
// data, so no entry can claim more length than the budget allows; blocks that
// go back over written data are refused.
QString writeFile(archive* a, archive_entry* entry, const QString& path, qint64& budget, const Limits& limits,
                  const std::atomic<bool>* cancelled)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW: an existing link at this very name is replaced, never written through.
    ::unlink(native.constData());
    // After the unlink, O_EXCL makes creation fail rather than open anything that appears at the
    // name in between. Each file is created new with mode 0644, before the umask applies.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return QStringLiteral("cannot create %1: %2").arg(path, errnoText());
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 position = 0;
    QString error;
    // Moves the end of the file to `end`, zeros first; false with `error` set.
    const auto reach = [&](qint64 end, const char* data, size_t bytes) {
        // `end` is where this block stops and `bytes` is its length, so the gap is the hole before
        // it. With position 100, a 50-byte block at offset 300 (end 350) writes 200 zeros and then
        // 50 bytes, taking 250 from the budget. A block at offset 80 gives a negative gap and is
        // refused.
        const qint64 gap = end - qint64(bytes) - position;
        if (gap < 0) {
            error = QStringLiteral("overlapping data in %1").arg(path);
            return false;
        }
        // The budget check covers zeros and data together and runs before anything is written, so
        // a block that would pass the cap writes nothing.
        if (end - position > budget) {
            error = tooLargeText(limits);
            return false;
        }
        if (!writeZeros(fd, gap) || !writeAll(fd, data, bytes)) {
            error = QStringLiteral("cannot write %1: %2").arg(path, errnoText());
            return false;
        }
        budget -= end - position;
        position = end;
        return true;
    };
    while (true) {
        if (isCancelled(cancelled)) {
            error = cancelledText();
            break;
        }
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) {
            // A sparse entry may end in a hole: the entry's size is its length.
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > position)
                reach(archive_entry_size(entry), nullptr, 0);
            break;
        }
        // Warnings are let through. Only ARCHIVE_FAILED and ARCHIVE_FATAL, which sort below
        // ARCHIVE_WARN, stop the entry.
        if (r < ARCHIVE_WARN) {
            error = QStringLiteral("corrupt archive data: %1").arg(QString::fromLocal8Bit(archive_error_string(a)));
            break;
        }
        // A negative offset, or one that would overflow qint64 once the block size is added, is
        // refused before reach computes with it.
        if (offset < 0 || qint64(size) > std::numeric_limits<qint64>::max() - offset) {
            error = QStringLiteral("corrupt archive data in %1").arg(path);
            break;
        }
        if (!reach(offset + qint64(size), static_cast<const char*>(block), size))
            break;
    }
    // The descriptor is closed on every path, but its error is reported only when nothing failed
    // earlier, so the first problem is the one returned.
    if (::close(fd) < 0 && error.isEmpty())
        error = errnoText();
    return error;
}

} // namespace

QString safeRelativePath(const QString& entryPath)
{
    // Absolute paths, backslashes and NUL characters are refused outright.
    if (entryPath.isEmpty() || entryPath.startsWith(QLatin1Char('/')) || entryPath.contains(QLatin1Char('\\'))
        || entryPath.contains(QChar(0)))
        return {};
    QStringList parts;
    // Empty parts and "." disappear, while any ".." refuses the whole path. So "./a//b/" becomes
    // "a/b", and "a/../b" and "./" become empty.
    for (const QString& part : entryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return {};
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

Limits limitsFor(qint64 archiveSize)
{
    // Guards the multiplication against overflow. A 10 MiB archive may unpack to 200 MiB, while a
    // 1 MiB archive gives 20 MiB and so gets the 32 MiB floor, as does a size of zero.
    const qint64 scaled = archiveSize > std::numeric_limits<qint64>::max() / kMaxExpansion
        ? std::numeric_limits<qint64>::max()
        : archiveSize * kMaxExpansion;
    return Limits{std::max(scaled, kMinUnpackedBytes), kMaxEntries};
}

QString extract(const QString& archivePath, const QString& destination, const Limits& limits,
                const std::atomic<bool>* cancelled)
{
    std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
    // Tar or zip, compressed in-process only (no external decompressor programs,
    // no formats that refer to other files on disk).
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_zstd(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_format_zip(a.get());
    // The archive file is read in 64 KiB blocks.
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return QStringLiteral("cannot open archive: %1").arg(QString::fromLocal8Bit(archive_error_string(a.get())));

    const QDir root(destination);
    archive_entry* entry = nullptr;
    int entries = 0;
    // One budget covers the whole archive, and writeFile takes from it as each file grows.
    qint64 budget = limits.maxBytes;
    while (true) {
        if (isCancelled(cancelled))
            return cancelledText();
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            return QStringLiteral("corrupt archive: %1").arg(QString::fromLocal8Bit(archive_error_string(a.get())));
        // Every header counts toward the cap, including folders, links and the skipped top folder.
        if (++entries > limits.maxEntries)
            return QStringLiteral("archive holds more than %1 entries").arg(limits.maxEntries);

        const QString name = entryName(entry);
        const QString relative = safeRelativePath(name);
        if (relative.isEmpty()) {
            // safeRelativePath refuses "./" because it names nothing. Only that exact folder entry
            // is let through, and any other refused name ends extraction.
            if (QDir::cleanPath(name) == QLatin1String(".") && archive_entry_filetype(entry) == AE_IFDIR)
                continue; // the archive's own top folder "./"
            return QStringLiteral("entry outside the model folder: %1").arg(name);
        }
        const QString path = root.filePath(relative);
        const QString parent = QFileInfo(path).path();
        // Parent folders are created for every entry, since an archive need not list a folder
        // before its contents.
        if (!QDir().mkpath(parent))
            return QStringLiteral("cannot create folder %1").arg(parent);

        if (const char* hardlink = archive_entry_hardlink(entry)) {
            const QString target = safeRelativePath(QString::fromUtf8(hardlink));
            if (target.isEmpty())
                return QStringLiteral("hard link outside the model folder: %1 -> %2").arg(name, QString::fromUtf8(hardlink));
            const QByteArray from = QFile::encodeName(root.filePath(target));
            struct stat st {};
            // The target must already be unpacked as a regular file. lstat does not follow links,
            // so a hard link to a symbolic link is refused. Hard links take nothing from the
            // budget.
            if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return QStringLiteral("hard link to a missing file: %1").arg(name);
            ::unlink(QFile::encodeName(path).constData());
            // The old name is unlinked first because link() fails on an existing path, so a
            // repeated entry replaces the earlier one.
            if (::link(from.constData(), QFile::encodeName(path).constData()) != 0)
                return QStringLiteral("cannot link %1: %2").arg(name, errnoText());
            continue;
        }

        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            if (!QDir().mkpath(path))
                return QStringLiteral("cannot create folder %1").arg(path);
            break;
        case AE_IFREG: {
            // The shared budget and cancellation flag are passed along, so a cancel or an exceeded
            // cap comes back here as an error string.
            const QString error = writeFile(a.get(), entry, path, budget, limits, cancelled);
            if (!error.isEmpty())
                return error;
            break;
        }
        case AE_IFLNK: {
            const char* rawTarget = archive_entry_symlink(entry);
            const QString target = rawTarget ? QString::fromUtf8(rawTarget) : QString();
            // Only links that point down from their own folder: no absolute
            // target and no ".." anywhere, so no chain of links can climb out.
            if (target.isEmpty() || target.startsWith(QLatin1Char('/'))
                || target.split(QLatin1Char('/')).contains(QLatin1String("..")) || safeRelativePath(target).isEmpty())
                return QStringLiteral("link leading outside the model folder: %1 -> %2").arg(name, target);
            ::unlink(QFile::encodeName(path).constData());
            // As with hard links, any existing name was unlinked first so that symlink() can
            // create it.
            if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
                return QStringLiteral("cannot link %1: %2").arg(name, errnoText());
            break;
        }
        default:
            // Devices, FIFOs, sockets and any other entry types are refused.
            return QStringLiteral("unsupported entry type: %1").arg(name);
        }
    }
    // An archive that yields no headers at all is an error, not an empty success.
    if (entries == 0)
        return QStringLiteral("empty or unreadable archive");
    return {};
}

} // namespace ModelArchive
