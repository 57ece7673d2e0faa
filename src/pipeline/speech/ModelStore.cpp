/*
 * Finds speech models on disk, reads the download catalogue, and installs or removes user models.
 * A model for a normalised locale is looked for first as a complete folder under the user model
 * root, then among the system models listed in kSystemModels. Installing streams the archive into
 * a temporary file while hashing it, and checks its size and SHA-256 against the catalogue entry.
 * It then unpacks the archive on a separate thread pool into a temporary folder next to the models
 * and renames that folder into place. The coroutine members copy the store or its Locations into
 * the coroutine, so they do not rely on the object they were called on once suspended.
 */
#include "pipeline/speech/ModelStore.h"

#include "foundation/L10n.h"
#include "foundation/Log.h"
#include "foundation/SettleOnce.h"
#include "foundation/WorkerJob.h"
#include "pipeline/speech/ModelArchive.h"
#include "pipeline/speech/TranscribeError.h"
#include "platform/NetworkFailure.h"
#include "platform/ServiceEndpoints.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

#include <memory>
#include <utility>

namespace {

// Qt aborts a transfer that moves no bytes for this long, so a slow but steady download is not cut
// off.
constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kMaxCatalogBytes = 1 << 20;

// The system model of the speech decoder, per normalised locale.
struct SystemModelFiles {
    const char* locale;
    const char* folder;
    const char* acousticModel;
    const char* languageModel;
    const char* dictionary;
};
// Only the locales listed here are looked for in the system folder, each with its own subfolder
// and file names.
constexpr SystemModelFiles kSystemModels[] = {
    {"en_us", "en-us", "en-us", "en-us.lm.bin", "cmudict-en-us.dict"},
};

// A model counts only when the acoustic model is a folder and both the language model and the
// dictionary are files.
bool isCompleteModel(const SpeechModel& model)
{
    return QFileInfo(model.acousticModel).isDir() && QFileInfo(model.languageModel).isFile()
        && QFileInfo(model.dictionary).isFile();
}

// User models use fixed file names inside the locale's folder. The trailing flag is false here and
// true in systemModel.
SpeechModel userModelAt(const QString& folder, const QString& locale)
{
    const QDir dir(folder);
    return SpeechModel{locale,
                       folder,
                       dir.filePath(QLatin1String(ModelStore::kAcousticModel)),
                       dir.filePath(QLatin1String(ModelStore::kLanguageModel)),
                       dir.filePath(QLatin1String(ModelStore::kDictionary)),
                       false};
}

std::optional<SpeechModel> systemModel(const QString& systemDir, const QString& locale)
{
    // When no system folder is configured, there are no system models.
    if (systemDir.isEmpty())
        return std::nullopt;
    for (const SystemModelFiles& files : kSystemModels) {
        if (locale != QLatin1String(files.locale))
            continue;
        const QDir dir(QDir(systemDir).filePath(QLatin1String(files.folder)));
        SpeechModel model{locale,
                          dir.path(),
                          dir.filePath(QLatin1String(files.acousticModel)),
                          dir.filePath(QLatin1String(files.languageModel)),
                          dir.filePath(QLatin1String(files.dictionary)),
                          true};
        if (isCompleteModel(model))
            return model;
    }
    return std::nullopt;
}

std::optional<ModelStore::CatalogEntry> parseEntry(const QJsonObject& object, const QUrl& catalogUrl)
{
    ModelStore::CatalogEntry entry;
    // The locale is normalised here, so entries compare directly with normalised locales. An
    // invalid locale becomes empty and drops the entry.
    entry.locale = ModelStore::normalizedLocale(object.value(QLatin1String("locale")).toString());
    // Relative URLs are resolved against the catalogue's own URL.
    const QUrl url = catalogUrl.resolved(QUrl(object.value(QLatin1String("url")).toString()));
    const QString scheme = url.scheme().toLower();
    entry.url = url;
    // A missing or non-numeric size reads as -1 and fails the size > 0 test.
    entry.size = object.value(QLatin1String("size")).toInteger(-1);
    // The hash is lowercased first, so either case is accepted. It must then be exactly 64 hex
    // digits, the form installAt compares with hash.result().toHex().
    entry.sha256 = object.value(QLatin1String("sha256")).toString().toLower().toLatin1();
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    // Any bad field drops only this entry, and the rest of the catalogue is still used.
    if (entry.locale.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || entry.size <= 0
        || !hex.match(QString::fromLatin1(entry.sha256)).hasMatch())
        return std::nullopt;
    return entry;
}

QCoro::Task<QList<ModelStore::CatalogEntry>> fetchCatalogAt(QString catalogUrl)
{
    const QUrl url(catalogUrl);
    QByteArray body;
    bool tooLarge = false;
    const auto settled = SettleOnce<>::make();
    // The manager lives in the coroutine frame, and `reply` is declared after it, so the reply is
    // destroyed first.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // The cap holds while reading: a body that grows past it is cut off there
    // rather than buffered to its end.
    const auto take = [&] {
        if (tooLarge)
            return;
        // Reads at most what is left before the cap plus one byte, so a single extra byte marks an
        // oversize body. With 10 bytes left under the cap, at most 11 are read.
        body += reply->read(kMaxCatalogBytes + 1 - body.size());
        if (body.size() > kMaxCatalogBytes) {
            tooLarge = true;
            reply->abort();
            settled->settle();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [settled] { settled->settle(); });
    // A reply that has already finished is not awaited. Otherwise, either finished or the overflow
    // in take settles the future.
    if (!reply->isFinished())
        co_await settled->future();
    // Collects bytes still buffered in the reply after it finished.
    take();
    // This is checked before the reply's failure reason, so an oversize catalogue is reported as
    // such rather than as the transfer that take aborted.
    if (tooLarge) {
        qCWarning(lcTranscribe, "model catalogue larger than %lld bytes", (long long)kMaxCatalogBytes);
        throw TranscribeError(trAny(QStringLiteral("无法获取语音模型列表：%@"), {QStringLiteral("catalogue too large")}));
    }
    if (const std::optional<QString> reason = replyFailureReason(*reply)) {
        qCWarning(lcTranscribe, "model catalogue unavailable: %s", qUtf8Printable(*reason));
        throw TranscribeError(trAny(QStringLiteral("无法获取语音模型列表：%@"), {*reason}));
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Anything that is not a JSON object fails. An object without a "models" array yields an empty
    // list.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcTranscribe, "model catalogue unreadable");
        throw TranscribeError(trAny(QStringLiteral("无法获取语音模型列表：%@"), {QStringLiteral("invalid catalogue")}));
    }
    QList<ModelStore::CatalogEntry> entries;
    for (const QJsonValue& value : document.object().value(QLatin1String("models")).toArray()) {
        if (auto entry = parseEntry(value.toObject(), url))
            entries << *entry;
    }
    co_return entries;
}

// The unpacking runs here rather than on the global pool, which the
// application joins when it exits; a cancelled unpacking ends on its own.
// Never destroyed for the same reason.
QThreadPool* unpackPool()
{
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        // With two threads, at most two archives unpack at once, and further jobs wait in the
        // pool's queue.
        created->setMaxThreadCount(2);
        return created;
    }();
    return pool;
}

// Logs the technical reason and throws the user-facing message separately.
[[noreturn]] void failInstall(const QString& locale, const QString& message, const QString& reason)
{
    qCWarning(lcTranscribe, "model install failed, locale %s: %s", qUtf8Printable(locale), qUtf8Printable(reason));
    throw TranscribeError(message);
}

QCoro::Task<> installAt(ModelStore::Locations locations, ModelStore::CatalogEntry entry,
                        std::function<void(double)> onProgress, std::shared_ptr<ModelStore::Cancellation> cancel)
{
    // A fresh cancellation that nobody triggers, so the code below can use `cancel`
    // unconditionally.
    if (!cancel)
        cancel = std::make_shared<ModelStore::Cancellation>();
    // Logs and throws TranscribeCancelled, and is called at each point where the install resumes.
    const auto throwIfCancelled = [&cancel, &entry] {
        if (!cancel->isCancelled())
            return;
        qCInfo(lcTranscribe, "model install cancelled, locale %s", qUtf8Printable(entry.locale));
        throw TranscribeCancelled();
    };
    throwIfCancelled();
    // Catalogue entries are normalised already, and this also covers entries that callers build
    // themselves.
    const QString locale = ModelStore::normalizedLocale(entry.locale);
    if (locale.isEmpty())
        throw TranscribeError(trAny(QStringLiteral("不支持的识别语言：%@"), {entry.locale}));
    const QString root = locations.userModelRoot;
    if (!QDir().mkpath(root))
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {root}), QStringLiteral("cannot create ") + root);

    // The download lands in the model root. QTemporaryFile removes it when the coroutine frame is
    // destroyed, whatever the outcome.
    QTemporaryFile archiveFile(QDir(root).filePath(QStringLiteral(".download-XXXXXX")));
    if (!archiveFile.open())
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {archiveFile.errorString()}), archiveFile.errorString());

    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    // Settles when the reply finishes or when we abort it (an aborted reply does
    // not always emit finished).
    const auto settled = SettleOnce<>::make();
    QNetworkAccessManager network;
    QNetworkRequest request(entry.url);
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [settled] { settled->settle(); });
    // The abort hook holds only weak references because the cancellation can outlive this
    // coroutine. Triggering it after the reply or the settle object is gone does nothing.
    cancel->setAbort([weakReply = QPointer<QNetworkReply>(reply.get()), weakSettled = std::weak_ptr(settled)] {
        if (weakReply)
            weakReply->abort();
        if (const auto s = weakSettled.lock())
            s->settle();
    });
    const auto take = [&] {
        // Once the download has failed or been cancelled, further data is ignored.
        if (tooLarge || writeFailed || cancel->isCancelled())
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        // Stops as soon as more than the announced size arrives, rather than downloading the rest.
        // An exact match is checked after the transfer.
        if (received > entry.size) {
            tooLarge = true;
            reply->abort();
            settled->settle();
            return;
        }
        // Hashing the bytes as they arrive means the archive is never read back for the check.
        hash.addData(chunk);
        if (archiveFile.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            settled->settle();
            return;
        }
        if (onProgress)
            onProgress(double(received) / double(entry.size));
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    if (!reply->isFinished())
        co_await settled->future();
    // The hook is cleared first, so a late cancel no longer reaches a reply about to be destroyed.
    cancel->setAbort(nullptr);
    throwIfCancelled();
    // Takes data left in the reply after finished, unless a failure or a cancel has already
    // stopped taking.
    take();

    if (tooLarge)
        failInstall(locale, trAny(QStringLiteral("语音模型校验失败")), QStringLiteral("archive larger than announced"));
    if (writeFailed)
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {archiveFile.errorString()}), archiveFile.errorString());
    if (const std::optional<QString> reason = replyFailureReason(*reply))
        failInstall(locale, trAny(QStringLiteral("语音模型下载失败：%@"), {*reason}), *reason);
    // Both size and hash must match, so a short download, such as one whose connection closed
    // early, fails here.
    if (received != entry.size || hash.result().toHex() != entry.sha256)
        failInstall(locale, trAny(QStringLiteral("语音模型校验失败")), QStringLiteral("size or SHA-256 differs from the catalogue"));
    // The file is flushed so that extract, which opens the archive by path, reads every byte
    // written.
    if (!archiveFile.flush())
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {archiveFile.errorString()}), archiveFile.errorString());

    // Only verified bytes are unpacked, into a private folder next to the models.
    QTemporaryDir unpacked(QDir(root).filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!unpacked.isValid())
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {unpacked.errorString()}), unpacked.errorString());
    const QString archivePath = archiveFile.fileName();
    const QString unpackPath = unpacked.path();
    // The caps come from the announced size: a 100 MiB archive may unpack to 2000 MiB.
    const ModelArchive::Limits limits = ModelArchive::limitsFor(entry.size);
    // The job shares the cancellation, so its flag outlives this coroutine.
    auto unpack = [archivePath, unpackPath, limits, cancel] {
        return ModelArchive::extract(archivePath, unpackPath, limits, &cancel->flag());
    };
    // Suspends until extraction finishes on unpackPool. A cancel sets the shared flag, which
    // extract polls.
    const QString unpackError = co_await runOnWorker(std::move(unpack), unpackPool());
    throwIfCancelled();
    if (!unpackError.isEmpty())
        failInstall(locale, trAny(QStringLiteral("语音模型文件无效")), unpackError);
    // The three model files must sit at the top of the unpacked folder.
    if (!isCompleteModel(userModelAt(unpackPath, locale)))
        failInstall(locale, trAny(QStringLiteral("语音模型文件无效")), QStringLiteral("the archive lacks model files"));

    const QString target = QDir(root).filePath(locale);
    // QFileInfo::exists is false for a dangling symbolic link, hence the extra isSymLink test.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // A complete real folder already in place wins, and the new copy goes away with
        // `unpacked`. A symbolic link or an incomplete folder is replaced.
        if (isCompleteModel(userModelAt(target, locale)) && !QFileInfo(target).isSymLink())
            co_return; // installed meanwhile by another download
        if (QFileInfo(target).isSymLink() ? !QFile::remove(target) : !QDir(target).removeRecursively())
            failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {target}), QStringLiteral("cannot replace ") + target);
    }
    // Both paths are inside the model root, so a single rename makes the locale folder appear
    // whole.
    if (!QDir().rename(unpackPath, target))
        failInstall(locale, trAny(QStringLiteral("无法安装语音模型：%@"), {target}), QStringLiteral("cannot move the model into place"));
    // After the move, turning off auto-removal keeps the QTemporaryDir's destructor from acting on
    // the model's former path.
    unpacked.setAutoRemove(false);
    qCInfo(lcTranscribe, "model installed, locale %s", qUtf8Printable(locale));
}

} // namespace

ModelStore::ModelStore(Locations locations)
    : m_locations(std::move(locations))
{
}

// The system folder and catalogue URL come from build settings, the URL going through
// ServiceEndpoints::loopbackOverride. The user root lies under the generic data location.
ModelStore::Locations ModelStore::standardLocations()
{
    return Locations{
        QStringLiteral(POCKETSPHINX_MODELDIR),
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("vantorel/models")),
        ServiceEndpoints::loopbackOverride("VANTOREL_TEST_MODEL_CATALOG_URL",
                                           QStringLiteral(VANTOREL_MODEL_CATALOG_URL)),
    };
}

ModelStore::Locations ModelStore::locations() const
{
    // Locations given at construction win. Otherwise the standard ones are computed again on each
    // call.
    return m_locations ? *m_locations : standardLocations();
}

// "en", "en-US", "zh_Hans_CN" and "es-419" match, while "english" and "en-USA" do not.
bool ModelStore::isValidLocale(const QString& locale)
{
    // language [script] [region], separated by "-" or "_".
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z]{2,3}(?:[-_][A-Za-z]{4})?(?:[-_](?:[A-Za-z]{2}|[0-9]{3}))?")));
    return pattern.match(locale).hasMatch();
}

QString ModelStore::normalizedLocale(const QString& locale)
{
    if (!isValidLocale(locale))
        return {};
    QString normalized = locale;
    // "en-US" becomes "en_us", the form used for folder names and catalogue entries.
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    return normalized.toLower();
}

std::optional<SpeechModel> ModelStore::installedModel(const QString& locale) const
{
    const QString normalized = normalizedLocale(locale);
    if (normalized.isEmpty())
        return std::nullopt;
    const Locations where = locations();
    // A complete user model is preferred over the system one for the same locale.
    if (!where.userModelRoot.isEmpty()) {
        const SpeechModel user = userModelAt(QDir(where.userModelRoot).filePath(normalized), normalized);
        if (isCompleteModel(user))
            return user;
    }
    return systemModel(where.systemModelDir, normalized);
}

QSet<QString> ModelStore::installedLocales() const
{
    const Locations where = locations();
    QSet<QString> locales;
    for (const SystemModelFiles& files : kSystemModels) {
        if (systemModel(where.systemModelDir, QLatin1String(files.locale)))
            locales.insert(QLatin1String(files.locale));
    }
    if (!where.userModelRoot.isEmpty()) {
        const QStringList folders = QDir(where.userModelRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : folders) {
            // Only folders whose names are already normalised count, so "en-US" beside "en_us" is
            // ignored. Temporary folders whose names start with a dot fail the locale pattern.
            if (normalizedLocale(name) == name
                && isCompleteModel(userModelAt(QDir(where.userModelRoot).filePath(name), name)))
                locales.insert(name);
        }
    }
    return locales;
}

bool ModelStore::release(const QString& locale) const
{
    const QString normalized = normalizedLocale(locale);
    const Locations where = locations();
    const QString folder = normalized.isEmpty() || where.userModelRoot.isEmpty()
        ? QString()
        : QDir(where.userModelRoot).filePath(normalized);
    // Only a real folder under the user root can be released. A symbolic link, a system-only model
    // or an invalid locale is refused with a warning.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) {
        if (!normalized.isEmpty() && systemModel(where.systemModelDir, normalized))
            qCWarning(lcTranscribe, "Speech locale reservation release failed: %s", qUtf8Printable(locale));
        else
            qCWarning(lcTranscribe, "Cannot resolve speech locale for release: %s", qUtf8Printable(locale));
        return false;
    }
    // Take the folder out of sight in one rename, then delete it.
    QTemporaryDir graveyard(QDir(where.userModelRoot).filePath(QStringLiteral(".release-XXXXXX")));
    const QString moved = graveyard.isValid() ? QDir(graveyard.path()).filePath(normalized) : QString();
    // If the graveyard cannot be made or the rename fails, the model stays where it was and false
    // is returned.
    if (moved.isEmpty() || !QDir().rename(folder, moved)) {
        qCWarning(lcTranscribe, "Speech locale reservation release failed: %s", qUtf8Printable(locale));
        return false;
    }
    return true; // the graveyard and the model in it go with `graveyard`
}

QCoro::Task<QList<ModelStore::CatalogEntry>> ModelStore::fetchCatalog() const
{
    return fetchCatalogAt(locations().catalogUrl);
}

QCoro::Task<ModelStore::SupportedLocales> ModelStore::supportedLocales() const
{
    // The lambda has no captures and takes the store by value, so the coroutine frame holds its
    // own copy and `this` may be gone by the time it resumes.
    return [](ModelStore store) -> QCoro::Task<SupportedLocales> {
        QSet<QString> locales = store.installedLocales();
        bool reached = true;
        try {
            // Catalogue locales are added even when not installed. Any TranscribeError from the
            // fetch is treated as being offline.
            for (const CatalogEntry& entry : co_await store.fetchCatalog())
                locales.insert(entry.locale);
        } catch (const TranscribeError&) {
            // Offline: the installed models are all there is.
            reached = false;
        }
        QStringList sorted(locales.begin(), locales.end());
        // Sorted for a stable order, since a QSet has none.
        sorted.sort();
        co_return SupportedLocales{sorted, reached};
    }(ModelStore(locations()));
}

QCoro::Task<std::optional<ModelStore::CatalogEntry>> ModelStore::installationRequest(const QString& locale) const
{
    return [](ModelStore store, QString locale) -> QCoro::Task<std::optional<CatalogEntry>> {
        const QString normalized = normalizedLocale(locale);
        if (normalized.isEmpty())
            throw TranscribeError(trAny(QStringLiteral("不支持的识别语言：%@"), {locale}));
        // There is nothing to install when any model for the locale, user or system, is already
        // present.
        if (store.installedModel(normalized))
            co_return std::nullopt;
        // The first catalogue entry with the same normalised locale wins.
        for (const CatalogEntry& entry : co_await store.fetchCatalog()) {
            if (entry.locale == normalized)
                co_return entry;
        }
        qCWarning(lcTranscribe, "no model for locale %s in the catalogue", qUtf8Printable(locale));
        throw TranscribeError(trAny(QStringLiteral("不支持的识别语言：%@"), {locale}));
    }(ModelStore(locations()), locale);
}

QCoro::Task<> ModelStore::install(const CatalogEntry& entry, std::function<void(double)> onProgress,
                                  std::shared_ptr<Cancellation> cancellation) const
{
    // Locations are resolved now and passed by value, so the install uses the paths current at
    // this call.
    return installAt(locations(), entry, std::move(onProgress), std::move(cancellation));
}
