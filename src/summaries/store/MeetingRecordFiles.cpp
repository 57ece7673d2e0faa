/*
 * Builds the record store on a RecordFileSystem, which does every change and fingerprint, and a
 * TrashItem callback, both replaceable in tests. Every operation except save starts from
 * associatedDocument, which parses the sidecar folder and picks the one sidecar matching the
 * transcript's name, or else its fingerprint. Rename and trash check first, then change the disk
 * step by step, and undo earlier steps when a later one fails.
 */
#include "summaries/store/MeetingRecordFiles.h"

#include "platform/FileMove.h"
#include "platform/Trash.h"
#include "summaries/model/SummaryJSON.h"
#include "summaries/store/MeetingRecordError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

using Step = MeetingRecordFileError::Step;

const QString kSidecarFolder = QStringLiteral(".vantorel-summaries");
// A sidecar holds at most a meeting's text; anything larger is not one of ours.
constexpr qint64 kMaxSidecarBytes = 64 * 1024 * 1024;

// Caller text for a captured failure: a MeetingRecordError gives its description(), any other
// standard exception its what(). It fills both halves of rollbackFailed and the batch failure
// list.
QString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MeetingRecordError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

// None when the file cannot be opened, claims more than 64 MiB, fails mid-read, or yields more
// than the cap. Reading one byte past the cap catches a file that grew after the size check.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSidecarBytes)
        return std::nullopt;
    QByteArray data = file.read(kMaxSidecarBytes + 1);
    if (data.size() > kMaxSidecarBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace

// A null file system or empty callback falls back to the real RecordFileSystem and
// trashTranscript.
MeetingRecordFiles::MeetingRecordFiles(std::shared_ptr<RecordFileSystem> fileSystem, TrashItem trashItem)
    : m_fs(fileSystem ? std::move(fileSystem) : std::make_shared<RecordFileSystem>())
    , m_trashItem(trashItem ? std::move(trashItem) : TrashItem(&MeetingRecordFiles::trashTranscript))
{
}

// An empty location from the platform Trash means failure, and its error text becomes the thrown
// reason.
std::optional<QString> MeetingRecordFiles::trashTranscript(const QString& path)
{
    QString error;
    const QString trashed = Trash::moveToTrash(path, &error);
    if (trashed.isEmpty())
        throw MeetingRecordFileError(Step::trash, path, error);
    return trashed;
}

// Exactly 36 characters, with hyphens at 8, 13, 18 and 23 and a lower-case hex digit everywhere
// else; an upper-case 'A' or braces fail. Only the shape is checked, not the UUID version digits.
bool MeetingRecordFiles::isRecordID(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

// '/m/a/../b.md' and '/m/b.md' both give '/m/b.md', so renameRecord sees them as one path.
QString MeetingRecordFiles::standardized(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString MeetingRecordFiles::sidecarFolder(const QString& transcriptPath)
{
    return QFileInfo(transcriptPath).absolutePath() + QLatin1Char('/') + kSidecarFolder;
}

QString MeetingRecordFiles::sidecarPath(const QString& transcriptPath, const QString& recordID)
{
    return sidecarFolder(transcriptPath) + QLatin1Char('/') + recordID + QStringLiteral(".json");
}

QString MeetingRecordFiles::unrecoverableTrashText()
{
    return QStringLiteral("The trash operation did not return a recoverable transcript URL.");
}

// A document SummaryJSON cannot write becomes a write error on `target` with the reason "JSON",
// raised before any folder or file is touched.
QByteArray MeetingRecordFiles::encode(const MeetingSummaryDocument& document, const QString& target) const
{
    std::optional<QByteArray> bytes = SummaryJSON::write(document, SummaryJSON::KeyOrder::sorted);
    if (!bytes)
        throw MeetingRecordFileError(Step::write, target, QStringLiteral("JSON"));
    return std::move(*bytes);
}

void MeetingRecordFiles::save(MeetingSummaryDocument document, const QString& transcriptPath)
{
    if (!isRecordID(document.recordID))
        throw MeetingRecordFileError(Step::recordID, document.recordID);
    // The name and fingerprint are what later lookups match on. When the transcript is not on
    // disk, the document's existing fingerprint is kept.
    document.transcriptFileName = QFileInfo(transcriptPath).fileName();
    if (FileMove::exists(transcriptPath))
        document.sourceFingerprint = m_fs->fingerprint(transcriptPath);
    const QString target = sidecarPath(transcriptPath, document.recordID);
    // Encoding before makeFolder means an unencodable document leaves no sidecar folder behind.
    const QByteArray bytes = encode(document, target);
    m_fs->makeFolder(sidecarFolder(transcriptPath));
    m_fs->write(target, bytes);
}

// A missing sidecar folder means no records, not an error; any other failure to stat, open or read
// it throws a list error. Sidecars that are unreadable, oversized or unparsable, or that carry a
// malformed id, are skipped.
QList<MeetingRecordFiles::Association> MeetingRecordFiles::allAssociations(const QString& transcriptPath)
{
    const QString folder = sidecarFolder(transcriptPath);
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(folderName.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        throw MeetingRecordFileError::fromErrno(Step::list, folder, errno);
    }
    DIR* dir = ::opendir(folderName.constData());
    if (!dir)
        throw MeetingRecordFileError::fromErrno(Step::list, folder, errno);
    QStringList names;
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // to tell the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(QLatin1Char('.')) && QFileInfo(name).suffix().toLower() == QLatin1String("json"))
            names.append(name);
        errno = 0;
    }
    // errno is saved before closedir can change it, and the folder is closed before throwing.
    const int readCode = errno;
    ::closedir(dir);
    if (readCode != 0)
        throw MeetingRecordFileError::fromErrno(Step::list, folder, readCode);
    std::sort(names.begin(), names.end());

    QList<Association> associations;
    for (const QString& name : std::as_const(names)) {
        const QString path = folder + QLatin1Char('/') + name;
        const std::optional<QByteArray> bytes = readSmallFile(path);
        if (!bytes)
            continue;
        std::optional<MeetingSummaryDocument> document = SummaryJSON::read<MeetingSummaryDocument>(*bytes);
        if (!document || !isRecordID(document->recordID))
            continue;
        associations.append({path, std::move(*document)});
    }
    return associations;
}

// Name matches decide first: one gives the sidecar, and two or more give none without trying
// fingerprints. Only when no sidecar names the file, some exist and the transcript exists is its
// SHA-256 computed; then exactly one sidecar with it is accepted. Example: 'a.md' renamed outside
// the app to 'b.md' is still found through the sidecar that says 'a.md' and holds its fingerprint.
std::optional<MeetingRecordFiles::Association> MeetingRecordFiles::associatedDocument(const QString& transcriptPath)
{
    const QList<Association> all = allAssociations(transcriptPath);
    const QString name = QFileInfo(transcriptPath).fileName();
    QList<Association> byName;
    for (const Association& association : all) {
        if (association.document.transcriptFileName == name)
            byName.append(association);
    }
    if (!byName.isEmpty())
        return byName.size() == 1 ? std::optional(byName.first()) : std::nullopt;
    if (all.isEmpty() || !FileMove::exists(transcriptPath))
        return std::nullopt;

    const QString fingerprint = m_fs->fingerprint(transcriptPath);
    std::optional<Association> found;
    for (const Association& association : all) {
        if (association.document.sourceFingerprint != fingerprint)
            continue;
        if (found)
            return std::nullopt;
        found = association;
    }
    return found;
}

std::optional<MeetingSummaryDocument> MeetingRecordFiles::load(const QString& transcriptPath)
{
    std::optional<Association> association = associatedDocument(transcriptPath);
    if (!association)
        return std::nullopt;
    MeetingSummaryDocument document = std::move(association->document);
    if (document.status == MeetingSummaryStatus::active || document.status == MeetingSummaryStatus::finalizing)
        document.status = MeetingSummaryStatus::interrupted;
    return document;
}

void MeetingRecordFiles::renameRecord(const QString& from, const QString& to)
{
    const QString source = standardized(from);
    const QString destination = standardized(to);
    if (source == destination)
        return;
    // Every check comes before the first move, so a refusal changes nothing.
    if (FileMove::exists(destination))
        throw MeetingRecordOperationError::destinationExists(destination);
    // Looked up at the source before anything moves, since the fingerprint fallback needs the
    // transcript in place.
    const std::optional<Association> association = associatedDocument(source);
    QString oldSidecar;
    QString newSidecar;
    if (association) {
        oldSidecar = standardized(association->path);
        // The sidecar follows into the destination's folder under the same id. A rename within one
        // folder leaves both paths equal and the sidecar unmoved.
        newSidecar = standardized(sidecarPath(destination, association->document.recordID));
        if (oldSidecar != newSidecar && FileMove::exists(newSidecar))
            throw MeetingRecordOperationError::destinationExists(newSidecar);
    }

    m_fs->makeFolder(QFileInfo(destination).absolutePath());
    // The move never replaces, so a file that appeared after the check fails here with
    // destinationExists while nothing has changed yet.
    m_fs->move(source, destination);
    if (!association)
        return;

    const bool sidecarMoves = oldSidecar != newSidecar;
    if (sidecarMoves) {
        try {
            m_fs->makeFolder(QFileInfo(newSidecar).absolutePath());
            m_fs->move(oldSidecar, newSidecar);
        } catch (...) {
            undoRename(std::current_exception(), source, destination, nullptr, nullptr);
        }
    }

    try {
        // The sidecar records the new name, and only a final document gets a fresh fingerprint. A
        // failing fingerprint or encode lands in the same catch as a failing write.
        MeetingSummaryDocument document = association->document;
        document.transcriptFileName = QFileInfo(destination).fileName();
        if (document.isFinal)
            document.sourceFingerprint = m_fs->fingerprint(destination);
        m_fs->write(newSidecar, encode(document, newSidecar));
    } catch (...) {
        // undoRename never returns, so with a moved sidecar the first call restores sidecar and
        // transcript and throws. The second call runs only when the sidecar stayed where it was.
        if (sidecarMoves)
            undoRename(std::current_exception(), source, destination, &newSidecar, &oldSidecar);
        undoRename(std::current_exception(), source, destination, nullptr, nullptr);
    }
}

// Undoes in reverse order: first the sidecar, when one is given and still at its new path, then
// the transcript. It then rethrows the original failure; if an undo step fails, it instead throws
// rollbackFailed with both descriptions.
void MeetingRecordFiles::undoRename(std::exception_ptr failure, const QString& source, const QString& destination,
                                    const QString* movedSidecarFrom, const QString* movedSidecarTo)
{
    if (movedSidecarFrom && FileMove::exists(*movedSidecarFrom)) {
        try {
            m_fs->makeFolder(QFileInfo(*movedSidecarTo).absolutePath());
            m_fs->move(*movedSidecarFrom, *movedSidecarTo);
        } catch (...) {
            throw MeetingRecordOperationError::rollbackFailed(describe(failure), describe(std::current_exception()));
        }
    }
    try {
        m_fs->move(destination, source);
    } catch (...) {
        throw MeetingRecordOperationError::rollbackFailed(describe(failure), describe(std::current_exception()));
    }
    std::rethrow_exception(failure);
}

// The lookup runs before the transcript leaves, because the fingerprint fallback needs it in
// place. A failure to trash the transcript propagates with nothing changed; without a sidecar that
// trash is the whole operation.
void MeetingRecordFiles::trashRecord(const QString& transcriptPath)
{
    const std::optional<Association> association = associatedDocument(transcriptPath);
    const std::optional<QString> trashed = m_trashItem(transcriptPath);
    if (!association)
        return;
    try {
        m_trashItem(association->path);
        return;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Without a known Trash location the transcript cannot come back, so the undo description
        // is the fixed unrecoverableTrashText.
        if (!trashed || trashed->isEmpty())
            throw MeetingRecordOperationError::rollbackFailed(describe(failure), unrecoverableTrashText());
        try {
            m_fs->makeFolder(QFileInfo(transcriptPath).absolutePath());
            m_fs->move(*trashed, transcriptPath);
            Trash::discardInfo(*trashed);
        } catch (...) {
            throw MeetingRecordOperationError::rollbackFailed(describe(failure), describe(std::current_exception()));
        }
        std::rethrow_exception(failure);
    }
}

// Each path is tried on its own, in order; a failure is recorded with its description and the
// batch goes on.
MeetingRecordBatchTrashResult MeetingRecordFiles::trashRecords(const QStringList& transcriptPaths)
{
    MeetingRecordBatchTrashResult result;
    for (const QString& path : transcriptPaths) {
        try {
            trashRecord(path);
            result.trashedPaths.append(path);
        } catch (...) {
            result.failures.append({path, describe(std::current_exception())});
        }
    }
    return result;
}
