/*
 * Lists and dates the Markdown records of a folder with POSIX calls, so names are handled as raw
 * bytes and links are judged with lstat and stat. regularFileDate is shared by the single-path
 * constructor and the listing. loadTranscripts decides for each entry whether it is a record, then
 * sorts the records newest first with a stable sort.
 */
#include "session/records/TranscriptFile.h"

#include "platform/SettingsStore.h"
#include "session/preferences/TranscriptFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The modification time of a regular file (links followed), none otherwise.
std::optional<QDateTime> regularFileDate(const QByteArray& path, bool* isRegular)
{
    // isRegular is cleared first so that every early return leaves it false.
    struct stat st {};
    *isRegular = false;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    *isRegular = true;
    // st_mtim carries nanoseconds, truncated here to milliseconds: 5 s plus 999,999,999 ns gives
    // 5999 ms.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

TranscriptFile::TranscriptFile(QString filePath)
    : path(std::move(filePath))
{
    bool regular = false;
    // A path that cannot be stat'ed or is not a regular file still makes a record, dated the
    // distant past.
    date = regularFileDate(QFile::encodeName(path), &regular).value_or(distantPast());
}

TranscriptFile::TranscriptFile(QString filePath, QDateTime modified)
    : path(std::move(filePath))
    , date(std::move(modified))
{
}

QString TranscriptFile::fileName() const
{
    return QFileInfo(path).fileName();
}

QString TranscriptFile::title() const
{
    const QString name = fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString TranscriptFile::accessibilityID() const
{
    // Hex-encoding the URL gives an ID made only of 0-9 and a-f; a "/" byte, for example, becomes
    // "2f".
    return QString::fromLatin1(url().toString(QUrl::FullyEncoded).toUtf8().toHex());
}

QDateTime TranscriptFile::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QList<TranscriptFile> loadTranscripts(const QString& folder)
{
    // An empty folder argument means the records folder from the standard settings store.
    const QString dirPath = folder.isEmpty() ? TranscriptFolder::path(SettingsStore::standard()) : folder;
    const QByteArray encoded = QFile::encodeName(dirPath);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return {};
    QList<TranscriptFile> files;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Exactly ".md", and something before it.
        if (name.size() < 4 || !name.endsWith(".md"))
            continue;
        // The path is joined as raw bytes, so a name that does not decode cleanly still reaches
        // stat and lstat unchanged.
        const QByteArray full = encoded + '/' + name;
        bool regular = false;
        std::optional<QDateTime> date = regularFileDate(full, &regular);
        if (!regular) {
            // A folder (or socket, ...) named *.md is no record; an entry that
            // vanished or cannot be examined still is one, dated last.
            struct stat st {};
            // A non-link entry that is not a regular file, such as a folder, is skipped. If lstat
            // fails, the entry is kept.
            if (::lstat(full.constData(), &st) == 0 && !S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
                continue;
            // A link whose target stat succeeds must point to something other than a regular file,
            // since regularFileDate would otherwise have accepted it. A dangling link is kept as
            // an undated record.
            if (::lstat(full.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
                struct stat target {};
                if (::stat(full.constData(), &target) == 0)
                    continue; // a link to something other than a regular file
            }
        }
        // Only the stored path is decoded to a QString; the name was tested in its raw bytes.
        files.append(TranscriptFile(dirPath + QLatin1Char('/') + QFile::decodeName(name),
                                    date.value_or(TranscriptFile::distantPast())));
    }
    ::closedir(dir);
    // The stable sort keeps the readdir order among equal dates, for example among all undated
    // entries.
    std::stable_sort(files.begin(), files.end(),
                     [](const TranscriptFile& a, const TranscriptFile& b) { return a.date > b.date; });
    return files;
}
