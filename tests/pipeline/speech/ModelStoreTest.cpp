/*
 * Exercises ModelStore and TranscribeEngine's model downloads against a StubServer inside a
 * temporary home. The fixture points the catalogue at the stub through an environment variable,
 * and offer publishes a de-DE archive together with a catalogue entry that gives its size and
 * SHA-256. install runs the store's request and install steps and turns a TranscribeError into its
 * message. tree lists whatever is left under the models folder, so each refusal can check that
 * nothing partial remains.
 */
#include "pipeline/speech/ModelStore.h"

#include "foundation/L10n.h"
#include "pipeline/speech/ModelArchive.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "pipeline/speech/TranscribeError.h"
#include "TestArchive.h"
#include "support/RunTask.h"
#include "support/StubServer.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>

#include <httplib.h>

namespace {

using namespace TestArchive;

// A directory and three files, named as the installed tree later lists them; payload sets the
// contents of acoustic-model/mdef and so the archive's size.
std::vector<Entry> validModel(QByteArray payload = "model")
{
    return {dir("acoustic-model/"), file("acoustic-model/mdef", payload), file("language-model.lm.bin"),
            file("dictionary.dict")};
}

// A fixed seed means every run serves the same bytes. Random data barely compresses, so the gzip
// archive stays about as large as the payload.
QByteArray noise(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return data;
}

QString sha256(const QByteArray& data)
{
    // Lower-case hex, the form that offer puts in the catalogue entry.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString modelsRoot(const TempHome& home) { return home.dataHome() + QStringLiteral("/vantorel/models"); }

// Every path under `root`, relative, sorted.
QStringList tree(const QString& root)
{
    QStringList paths;
    // Hidden and System are included so dot files and special entries left behind also show up.
    // Paths are relative to root and sorted, so whole lists compare directly.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

class ModelStoreTest : public TempHomeTest {
protected:
    // The server member is already constructed when this body runs, so its address is known. The
    // destructor removes the variable again so it does not reach other tests.
    ModelStoreTest()
    {
        qputenv("VANTOREL_TEST_MODEL_CATALOG_URL", (server.baseUrl() + QStringLiteral("/models/catalog.json")).toUtf8());
    }
    ~ModelStoreTest() override { qunsetenv("VANTOREL_TEST_MODEL_CATALOG_URL"); }

    // Serves `archive` for de-DE, announced with `size` and `hash` (the real ones by default).
    void offer(const QByteArray& archive, qint64 size = -1, QString hash = {})
    {
        server.respond(QStringLiteral("GET"), QStringLiteral("/models/de-DE.tar.gz"), 200, archive,
                       QStringLiteral("application/gzip"));
        const QJsonObject entry{{QStringLiteral("locale"), QStringLiteral("de-DE")},
                                {QStringLiteral("url"), QStringLiteral("de-DE.tar.gz")},
                                {QStringLiteral("size"), size < 0 ? archive.size() : size},
                                {QStringLiteral("sha256"), hash.isEmpty() ? sha256(archive) : hash}};
        server.respond(QStringLiteral("GET"), QStringLiteral("/models/catalog.json"), 200,
                       QJsonDocument(QJsonObject{{QStringLiteral("models"), QJsonArray{entry}}}).toJson());
    }

    // Installs the offered de-DE model through the store; the error text when it fails.
    QString install()
    {
        // A fresh store is used for each call. A null request means the locale is already
        // installed, and it is returned as text so it can't pass for success, which is the empty
        // string. Only TranscribeError is caught, so any other exception fails the test.
        const ModelStore store;
        try {
            const auto request = runTask(store.installationRequest(QStringLiteral("de-DE")));
            if (!request)
                return QStringLiteral("already installed");
            runTask(store.install(*request, {}));
        } catch (const TranscribeError& e) {
            return e.message();
        }
        return {};
    }

    StubServer server;
};

// The whole road through the engine: progress 0 first, never above 0.99, the
// entry removed at the end, the raw fractions up to 1, and the installed set
// refreshed with the new locale.
TEST_F(ModelStoreTest, engineDownloadsAMissingModelWithProgress)
{
    const QByteArray archive = tarGz(validModel(noise(3 << 20)));
    offer(archive);

    QString loadedFrom;
    TranscribeEngine::Options options;
    // Records the folder the engine loads from and returns a recogniser that ignores all audio, so
    // start completes without a real model.
    options.recognizerFactory = [&loadedFrom](const SpeechModel& model) -> std::unique_ptr<SpeechRecognizer> {
        loadedFrom = model.folder;
        struct Silent final : SpeechRecognizer {
            void process(std::span<const int16_t>, const ResultSink&) override {}
            void finish(const ResultSink&) override {}
        };
        return std::make_unique<Silent>();
    };
    TranscribeEngine engine(std::move(options));

    std::map<QString, double> progress;
    std::vector<double> shown;
    bool removed = false;
    QSet<QString> installed;
    std::vector<double> raw;
    // The sink's four callbacks are, in order: set a locale's progress, ask whether a locale is
    // shown, remove it, and receive the installed set. progress holds the entries currently shown,
    // and shown keeps every value in order for the check below.
    engine.setModelStateSink(ModelStateSink{
        [&](const QString& locale, double value) {
            progress[locale] = value;
            shown.push_back(value);
        },
        [&](const QString& locale) { return progress.count(locale) > 0; },
        [&](const QString& locale) {
            removed = progress.erase(locale) > 0;
        },
        [&](const QSet<QString>& locales) { installed = locales; },
    });
    // Each raw fraction must arrive while the engine still reports de-DE as the locale it is
    // downloading.
    engine.onDownloadProgress = [&](double fraction) {
        raw.push_back(fraction);
        EXPECT_EQ(engine.downloadingModelLocale(), QStringLiteral("de-DE"));
    };

    runTask(engine.start(QStringLiteral("de-DE"), [](const TranscriptEvent&) {}));

    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0.0);
    // After the first value of 0.0, each shown value must be at most 0.99 and no lower than the
    // one before it.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LE(shown[i], 0.99);
        EXPECT_GE(shown[i], shown[i - 1]);
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(progress.empty());
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), 1.0);
    EXPECT_TRUE(engine.downloadingModelLocale().isEmpty());
    // Locales come back normalised, de-DE as de_de, which is also the name of the model's folder.
    EXPECT_TRUE(installed.contains(QStringLiteral("de_de")));
    EXPECT_EQ(loadedFrom, modelsRoot(tempHome) + QStringLiteral("/de_de"));
    // Only the model itself is left behind.
    EXPECT_EQ(tree(modelsRoot(tempHome)),
              (QStringList{"de_de", "de_de/acoustic-model", "de_de/acoustic-model/mdef", "de_de/dictionary.dict",
                           "de_de/language-model.lm.bin"}));
    EXPECT_TRUE(TranscribeEngine::installedModelLocales().contains(QStringLiteral("de_de")));

    // Installed now: the next start downloads nothing.
    shown.clear();
    server.clearRequests();
    // de_DE normalises to the same de_de, so this start must use the installed model: no progress
    // is shown and the stub receives no request, not even for the catalogue.
    runTask(engine.start(QStringLiteral("de_DE"), [](const TranscriptEvent&) {}));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(server.requests().empty());
    engine.stop();
}

// A stop, a finish, a newer start or the engine's end during the download
// aborts it: the server sees the connection go, the progress entry goes at
// once (the engine's end calls no sink), nothing is installed, no temporary
// file is left and the superseded start ends as cancelled.
TEST_F(ModelStoreTest, abandoningAStartAbortsItsDownload)
{
    // The held-back half is larger than loopback's socket buffers can take, so
    // the server can only write all of it to a client that keeps reading.
    const QByteArray archive = tarGz(validModel(noise(24 << 20)));
    using Engine = std::unique_ptr<TranscribeEngine>;
    // There are four ways to abandon the start. For the newer start, the engine switches to en-US,
    // the system model, and is then stopped.
    const std::pair<const char*, std::function<void(Engine&)>> abandons[] = {
        {"stop", [](Engine& engine) { engine->stop(); }},
        {"finish", [](Engine& engine) { runTask(engine->finish()); }},
        {"newer start", [](Engine& engine) {
             runTask(engine->start(QStringLiteral("en-US"), [](const TranscriptEvent&) {}));
             engine->stop();
         }},
        {"destruction", [](Engine& engine) { engine.reset(); }},
    };
    for (const auto& [name, abandon] : abandons) {
        SCOPED_TRACE(name);
        offer(archive);
        // Serves the first half, then (once the test opens the gate) the rest
        // in small pieces, noting whether the client was still there to take them.
        struct Serving {
            StubServer::Gate gate;
            std::atomic<bool> never{false};
            std::atomic<bool> clientGone{false};
            std::atomic<bool> completed{false};
        };
        // This state is shared with the route's handler, which runs on the server's thread and can
        // outlive one pass of the loop.
        auto serving = std::make_shared<Serving>();
        server.route(QStringLiteral("GET"), QStringLiteral("/models/de-DE.tar.gz"),
                     [archive, serving](const httplib::Request&, httplib::Response& res) {
                         res.set_content_provider(
                             std::size_t(archive.size()), "application/gzip",
                             [archive, serving](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t size = std::size_t(archive.size());
                                 // The first call writes the whole first half, about 12 MiB of the
                                 // 24 MiB, in one go. Later calls wait at the gate and then send
                                 // 4096-byte pieces.
                                 if (offset < size / 2)
                                     return sink.write(archive.constData() + offset, size / 2 - offset);
                                 serving->gate.wait(serving->never);
                                 const std::size_t piece = std::min<std::size_t>(4096, size - offset);
                                 // A failed write means the client has dropped the connection, so
                                 // the provider records that and stops.
                                 if (!sink.write(archive.constData() + offset, piece)) {
                                     serving->clientGone = true;
                                     return false;
                                 }
                                 // completed becomes true only once the piece that ends at the
                                 // archive's last byte has been written.
                                 serving->completed = offset + piece == size;
                                 return true;
                             });
                     });
        // Opening the gate in a destructor also frees the serving thread when an ASSERT leaves the
        // iteration early.
        struct OpenAtEnd {
            Serving& serving;
            ~OpenAtEnd() { serving.gate.open(); } // the serving thread never stays held
        } openAtEnd{*serving};

        TranscribeEngine::Options options;
        options.recognizerFactory = [](const SpeechModel& model) -> std::unique_ptr<SpeechRecognizer> {
            // Only the newer start may load a recogniser, and only for en_us; an abandoned de-DE
            // start must never get that far.
            EXPECT_EQ(model.locale, QStringLiteral("en_us")) << "a superseded start loaded a recogniser";
            struct Silent final : SpeechRecognizer {
                void process(std::span<const int16_t>, const ResultSink&) override {}
                void finish(const ResultSink&) override {}
            };
            return std::make_unique<Silent>();
        };
        auto engine = std::make_unique<TranscribeEngine>(std::move(options));
        std::map<QString, double> progress;
        int changesAfterStop = 0;
        bool stopped = false;
        engine->setModelStateSink(ModelStateSink{
            [&](const QString& locale, double value) {
                progress[locale] = value;
                // stopped counts as 0 until the abandon, so this counts the progress updates that
                // arrive afterwards.
                changesAfterStop += stopped;
            },
            [&](const QString& locale) { return progress.count(locale) > 0; },
            [&](const QString& locale) { progress.erase(locale); },
            {},
        });
        int rawAfterStop = 0;
        engine->onDownloadProgress = [&](double) { rawAfterStop += stopped; };

        bool cancelled = false;
        bool ended = false;
        // A coroutine lambda's captures live in the closure, not in the coroutine frame, so the
        // closure has to stay alive for as long as the task runs.
        const auto startDownload = [&]() -> QCoro::Task<> { // outlives its coroutine
            try {
                co_await engine->start(QStringLiteral("de-DE"), [](const TranscriptEvent&) {});
            } catch (const TranscribeCancelled&) {
                cancelled = true;
            }
            ended = true;
        };
        QCoro::Task<> starting = startDownload();
        // Waits until the download is under way with progress above 0.3, so the abandon interrupts
        // a transfer in progress.
        ASSERT_TRUE(waitUntil([&] {
            return progress.count(QStringLiteral("de-DE")) && progress[QStringLiteral("de-DE")] > 0.3;
        }));

        abandon(engine);
        // stopped is set only after abandon returns, so removals and updates made during the
        // abandon itself are not counted.
        stopped = true;
        if (engine) { // a destroyed engine leaves its sink alone
            EXPECT_TRUE(progress.empty());
            EXPECT_TRUE(engine->downloadingModelLocale().isEmpty());
        }

        // Opening the gate lets the provider try the second half. That half is larger than the
        // socket buffers, so completed can only become true if a client is still reading.
        serving->gate.open();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_TRUE(cancelled);
        // Either outcome ends the wait; the expectations then require the disconnect and not the
        // full transfer.
        ASSERT_TRUE(waitUntil([&] { return serving->clientGone || serving->completed; }));
        EXPECT_TRUE(serving->clientGone);
        EXPECT_FALSE(serving->completed);
        EXPECT_EQ(changesAfterStop, 0);
        EXPECT_EQ(rawAfterStop, 0);
        EXPECT_FALSE(ModelStore().installedLocales().contains(QStringLiteral("de_de")));
        // Neither the downloaded archive nor any partly unpacked folder may remain.
        EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty()) << tree(modelsRoot(tempHome)).join(' ').toStdString();
    }
}

// Archives that would fill the disk from a small download are refused, and
// nothing of them is kept.
TEST_F(ModelStoreTest, refusesArchivesThatUnpackToFarMoreThanTheyWeigh)
{
    const QString invalid = trAny(QStringLiteral("语音模型文件无效"));
    // validModel's four entries plus kMaxEntries further directory entries put the count four past
    // the cap.
    const auto manyEntries = [] {
        std::vector<Entry> entries = validModel();
        for (int i = 0; i < ModelArchive::kMaxEntries; ++i)
            entries.push_back(dir("acoustic-model/"));
        return entries;
    };
    const auto withExtra = [](Entry extra) {
        std::vector<Entry> entries = validModel();
        entries.push_back(std::move(extra));
        return entries;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
    };
    // Zeros compress to very little, so a file of kMinUnpackedBytes plus 1 MiB still makes a small
    // archive. The sparse file gives a length of 1 GiB but stores only its last 512 bytes.
    const Case cases[] = {
        {"a file of zeros past the expansion cap",
         withExtra(file("padding", QByteArray(qsizetype(ModelArchive::kMinUnpackedBytes + (1 << 20)), '\0')))},
        {"a sparse file with a huge hole", withExtra(sparse("padding", qint64(1) << 30, (qint64(1) << 30) - 512,
                                                            QByteArray(512, 'x')))},
        {"more entries than the cap", manyEntries()},
    };
    for (const Case& c : cases) {
        const QByteArray archive = tarGz(c.entries);
        // Even the archive's size multiplied by kMaxExpansion stays below kMinUnpackedBytes, so
        // each case is a small download that would unpack to far more.
        ASSERT_LT(archive.size() * ModelArchive::kMaxExpansion, ModelArchive::kMinUnpackedBytes) << c.name;
        offer(archive);
        EXPECT_EQ(install(), invalid) << c.name;
        EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty()) << c.name;
    }
}

// The catalogue's size cap holds while it is read: a body that never ends is
// cut off, not waited for. (Served as octet-stream so that the stub does not
// compress it into a stream it never flushes.)
TEST_F(ModelStoreTest, anOversizedCatalogueIsCutOffWhileReading)
{
    // The body opens a JSON array and then repeats 2 MiB of spaces without end, so only a cap
    // applied during reading can stop it.
    server.stream(QStringLiteral("GET"), QStringLiteral("/models/catalog.json"),
                  StubServer::Script().raw("{\"models\": [").repeat(" ", 2 << 20).endless(), 200,
                  QStringLiteral("application/octet-stream"));
    const ModelStore store;
    QString message;
    bool ended = false;
    // As in the download test, the closure must outlive the coroutine that uses its captures.
    const auto fetch = [&]() -> QCoro::Task<> { // outlives its coroutine
        try {
            co_await store.fetchCatalog();
        } catch (const TranscribeError& e) {
            message = e.message();
        }
        ended = true;
    };
    QCoro::Task<> fetching = fetch();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(message, trAny(QStringLiteral("无法获取语音模型列表：%@"), {QStringLiteral("catalogue too large")}));
}

TEST_F(ModelStoreTest, rejectsAnArchiveThatIsNotTheAnnouncedOne)
{
    const QByteArray archive = tarGz(validModel());
    const QString verification = trAny(QStringLiteral("语音模型校验失败"));
    struct Case {
        const char* name;
        qint64 size;
        QString hash;
    };
    // There is one case per check: a hash of other bytes, a size one byte short of the real one,
    // and a size one byte too large. Each must be refused and leave nothing behind.
    const Case cases[] = {
        {"other checksum", archive.size(), sha256(archive + "!")},
        {"larger than announced", archive.size() - 1, sha256(archive)},
        {"smaller than announced", archive.size() + 1, sha256(archive)},
    };
    for (const Case& c : cases) {
        offer(archive, c.size, c.hash);
        EXPECT_EQ(install(), verification) << c.name;
        EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty()) << c.name << ": " << tree(modelsRoot(tempHome)).join(' ').toStdString();
    }
}

TEST_F(ModelStoreTest, refusesEntriesThatLeaveTheModelFolder)
{
    const QString invalid = trAny(QStringLiteral("语音模型文件无效"));
    struct Case {
        const char* name;
        Entry entry;
    };
    // Each entry would reach outside the model folder: through .., through an absolute path,
    // through a symbolic link whose target climbs out (even one that first goes down into
    // acoustic-model), or through a hard link to a parent path.
    const Case cases[] = {
        {"parent path", file("../escaped")},
        {"nested parent path", file("acoustic-model/../../escaped")},
        {"absolute path", file((QDir::tempPath() + QStringLiteral("/vantorel-escaped")).toStdString())},
        {"link to a parent", symbolicLink("escaped", "../..")},
        {"link climbing inside first", symbolicLink("acoustic-model/up", "../acoustic-model/../..")},
        {"absolute link", symbolicLink("escaped", "/etc")},
        {"hard link to a parent", hardlink("escaped", "../../outside")},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries = validModel();
        entries.push_back(c.entry);
        offer(tarGz(entries));
        EXPECT_EQ(install(), invalid) << c.name;
        EXPECT_TRUE(ModelStore().installedLocales().contains(QStringLiteral("de_de")) == false) << c.name;
        EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty()) << c.name;
        // Checks that the places the escaping entries point at were not created.
        EXPECT_FALSE(QFileInfo::exists(tempHome.dataHome() + QStringLiteral("/vantorel/escaped"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/vantorel-escaped"))) << c.name;
    }
}

TEST_F(ModelStoreTest, acceptsLinksThatStayInside)
{
    // dir("./") names the model folder itself, which must be accepted, and both links point at
    // files inside it.
    std::vector<Entry> entries = {dir("./"), dir("acoustic-model/"), file("acoustic-model/mdef"),
                                  file("acoustic-model/dict", "words"), file("language-model.lm.bin"),
                                  symbolicLink("dictionary.dict", "acoustic-model/dict"),
                                  hardlink("acoustic-model/mdef-copy", "acoustic-model/mdef")};
    offer(tarGz(entries));
    EXPECT_EQ(install(), QString());
    QFile dictionary(modelsRoot(tempHome) + QStringLiteral("/de_de/dictionary.dict"));
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    // Reading dictionary.dict gives the contents of acoustic-model/dict, so the symbolic link was
    // installed and resolves inside the folder.
    EXPECT_EQ(dictionary.readAll(), QByteArray("words"));
}

TEST_F(ModelStoreTest, aLocaleTheCatalogueLacksOrThatIsMalformedIsUnsupported)
{
    offer(tarGz(validModel()));
    const ModelStore store;
    // fr-FR is missing from the catalogue and the other three are malformed. All four get the same
    // unsupported message, filled in with the locale exactly as given.
    for (const char* locale : {"fr-FR", "../de-DE", "de-DE/x", ""}) {
        try {
            runTask(store.installationRequest(QString::fromUtf8(locale)));
            ADD_FAILURE() << locale;
        } catch (const TranscribeError& e) {
            EXPECT_EQ(e.message(), fillPlaceholders(trAny(QStringLiteral("不支持的识别语言：%@")), {QString::fromUtf8(locale)}));
        }
    }
    const ModelStore::SupportedLocales reached = runTask(store.supportedLocales());
    EXPECT_TRUE(reached.catalogueReached);
    const QStringList supported = reached.locales;
    EXPECT_TRUE(supported.contains(QStringLiteral("de_de")));
    // en_us is listed as supported even though the catalogue offers only de-DE.
    EXPECT_TRUE(supported.contains(QStringLiteral("en_us"))); // the system model

    // A 503 makes the catalogue unreachable, and the message is compared only up to the %@ where
    // the reason goes.
    server.respond(QStringLiteral("GET"), QStringLiteral("/models/catalog.json"), 503, "{}");
    try {
        runTask(store.installationRequest(QStringLiteral("de-DE")));
        ADD_FAILURE() << "catalogue unavailable but no error";
    } catch (const TranscribeError& e) {
        EXPECT_TRUE(e.message().startsWith(trAny(QStringLiteral("无法获取语音模型列表：%@")).section(QStringLiteral("%@"), 0, 0)));
    }
    const ModelStore::SupportedLocales offline = runTask(store.supportedLocales());
    // Without the catalogue, only the system model is supported, and catalogueReached is false to
    // show that the list is short.
    EXPECT_EQ(offline.locales, QStringList{QStringLiteral("en_us")});
    EXPECT_FALSE(offline.catalogueReached) << "the pages say why the list is short";
}

TEST_F(ModelStoreTest, releaseRemovesOnlyADownloadedModel)
{
    offer(tarGz(validModel()));
    ASSERT_EQ(install(), QString());
    ASSERT_TRUE(TranscribeEngine::installedModelLocales().contains(QStringLiteral("de_de")));

    // Release refuses the system model, a locale that is not a plain identifier, and a locale that
    // was never installed. It removes de-DE, and a second release of it finds nothing.
    EXPECT_FALSE(TranscribeEngine::releaseModelLocale(QStringLiteral("en-US"))); // system model
    EXPECT_FALSE(TranscribeEngine::releaseModelLocale(QStringLiteral("../vantorel")));
    EXPECT_FALSE(TranscribeEngine::releaseModelLocale(QStringLiteral("fr-FR")));
    EXPECT_TRUE(TranscribeEngine::releaseModelLocale(QStringLiteral("de-DE")));

    EXPECT_FALSE(TranscribeEngine::installedModelLocales().contains(QStringLiteral("de_de")));
    EXPECT_TRUE(TranscribeEngine::installedModelLocales().contains(QStringLiteral("en_us")));
    EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty());
    EXPECT_FALSE(TranscribeEngine::releaseModelLocale(QStringLiteral("de-DE")));
}

TEST(ModelStoreLocaleTest, onlyPlainLocaleIdentifiersAreAccepted)
{
    // Accepted identifiers come back in lower case with hyphens turned into underscores, as
    // zh_Hans_CN becomes zh_hans_cn, and an empty result marks a refusal. The refused cases
    // include a one-letter code, a whole word, a region with a digit added, path separators, a
    // space, a trailing newline and a dangling hyphen.
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "en_us"}, {"en_US", "en_us"}, {"zh-Hans", "zh_hans"}, {"zh_Hans_CN", "zh_hans_cn"},
        {"es-419", "es_419"}, {"fil", "fil"}, {"", ""}, {"e", ""}, {"english", ""}, {"en-USA1", ""},
        {"../en", ""}, {"en/US", ""}, {"en-US/..", ""}, {"en US", ""}, {"en-US\n", ""}, {"en-", ""},
    };
    for (const auto& [locale, normalized] : cases)
        EXPECT_EQ(ModelStore::normalizedLocale(QString::fromUtf8(locale)), QString::fromUtf8(normalized)) << locale;
}

} // namespace
