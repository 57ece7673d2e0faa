#include "pipeline/speech/ModelStore.h"

#include "foundation/L10n.h"
#include "pipeline/speech/ModelArchive.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "pipeline/speech/TranscribeError.h"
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

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include <httplib.h>

#include <archive.h>
#include <archive_entry.h>

namespace {

// An archive entry as a test writes it, hostile paths included.
struct Entry {
    enum class Type { File, Dir, Symlink, Hardlink };
    std::string path;
    Type type = Type::File;
    QByteArray data;
    std::string target;
};

Entry file(std::string path, QByteArray data = "x") { return {std::move(path), Entry::Type::File, std::move(data), {}}; }
Entry dir(std::string path) { return {std::move(path), Entry::Type::Dir, {}, {}}; }
Entry symlink(std::string path, std::string target) { return {std::move(path), Entry::Type::Symlink, {}, std::move(target)}; }
Entry hardlink(std::string path, std::string target) { return {std::move(path), Entry::Type::Hardlink, {}, std::move(target)}; }

QByteArray tarGz(const std::vector<Entry>& entries)
{
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](archive*, void* client, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
            return la_ssize_t(length);
        },
        nullptr);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        switch (e.type) {
        case Entry::Type::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Type::Dir:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Entry::Type::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.target.c_str());
            break;
        case Entry::Type::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, e.target.c_str());
            break;
        }
        archive_write_header(a, entry);
        if (e.type == Entry::Type::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::vector<Entry> validModel(QByteArray payload = "model")
{
    return {dir("acoustic-model/"), file("acoustic-model/mdef", payload), file("language-model.lm.bin"),
            file("dictionary.dict")};
}

QByteArray noise(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return data;
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString modelsRoot(const TempHome& home) { return home.dataHome() + QStringLiteral("/vantorel/models"); }

// Every path under `root`, relative, sorted.
QStringList tree(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

class ModelStoreTest : public TempHomeTest {
protected:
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
    engine.onDownloadProgress = [&](double fraction) {
        raw.push_back(fraction);
        EXPECT_EQ(engine.downloadingModelLocale(), QStringLiteral("de-DE"));
    };

    runTask(engine.start(QStringLiteral("de-DE"), [](const TranscriptEvent&) {}));

    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0.0);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LE(shown[i], 0.99);
        EXPECT_GE(shown[i], shown[i - 1]);
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(progress.empty());
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), 1.0);
    EXPECT_TRUE(engine.downloadingModelLocale().isEmpty());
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
    runTask(engine.start(QStringLiteral("de_DE"), [](const TranscriptEvent&) {}));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(server.requests().empty());
    engine.stop();
}

// A stop or a finish during the download takes the progress entry away at
// once; the download itself goes on and installs the model, but its later
// progress changes nothing and the superseded start ends as cancelled.
TEST_F(ModelStoreTest, stopOrFinishDuringADownloadRemovesItsProgressAtOnce)
{
    const QByteArray archive = tarGz(validModel(noise(1 << 20)));
    const std::pair<const char*, std::function<void(TranscribeEngine&)>> abandons[] = {
        {"stop", [](TranscribeEngine& engine) { engine.stop(); }},
        {"finish", [](TranscribeEngine& engine) { runTask(engine.finish()); }},
    };
    for (const auto& [name, abandon] : abandons) {
        SCOPED_TRACE(name);
        offer(archive);
        // Serve the first half, then hold the rest until the test lets it go.
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
        };
        auto gate = std::make_shared<Gate>();
        server.route(QStringLiteral("GET"), QStringLiteral("/models/de-DE.tar.gz"),
                     [archive, gate](const httplib::Request&, httplib::Response& res) {
                         res.set_content_provider(
                             std::size_t(archive.size()), "application/gzip",
                             [archive, gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t half = std::size_t(archive.size() / 2);
                                 if (offset < half)
                                     return sink.write(archive.constData() + offset, half - offset);
                                 std::unique_lock lock(gate->mutex);
                                 gate->opened.wait_for(lock, std::chrono::seconds(30), [&] { return gate->open; });
                                 return sink.write(archive.constData() + offset, std::size_t(archive.size()) - offset);
                             });
                     });

        TranscribeEngine::Options options;
        options.recognizerFactory = [](const SpeechModel&) -> std::unique_ptr<SpeechRecognizer> {
            ADD_FAILURE() << "a superseded start loaded a recogniser";
            return nullptr;
        };
        TranscribeEngine engine(std::move(options));
        std::map<QString, double> progress;
        int changesAfterStop = 0;
        bool stopped = false;
        engine.setModelStateSink(ModelStateSink{
            [&](const QString& locale, double value) {
                progress[locale] = value;
                changesAfterStop += stopped;
            },
            [&](const QString& locale) { return progress.count(locale) > 0; },
            [&](const QString& locale) { progress.erase(locale); },
            {},
        });
        int rawAfterStop = 0;
        engine.onDownloadProgress = [&](double) { rawAfterStop += stopped; };

        bool cancelled = false;
        bool ended = false;
        const auto startDownload = [&]() -> QCoro::Task<> { // outlives its coroutine
            try {
                co_await engine.start(QStringLiteral("de-DE"), [](const TranscriptEvent&) {});
            } catch (const TranscribeCancelled&) {
                cancelled = true;
            }
            ended = true;
        };
        QCoro::Task<> starting = startDownload();
        ASSERT_TRUE(waitUntil([&] {
            return progress.count(QStringLiteral("de-DE")) && progress[QStringLiteral("de-DE")] > 0.3;
        }));

        abandon(engine);
        stopped = true;
        EXPECT_TRUE(progress.empty());
        EXPECT_TRUE(engine.downloadingModelLocale().isEmpty());

        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(progress.empty());
        EXPECT_EQ(changesAfterStop, 0);
        EXPECT_EQ(rawAfterStop, 0);
        EXPECT_TRUE(ModelStore().installedLocales().contains(QStringLiteral("de_de")));
        EXPECT_TRUE(TranscribeEngine::releaseModelLocale(QStringLiteral("de-DE"))); // for the next round
    }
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
    const Case cases[] = {
        {"parent path", file("../escaped")},
        {"nested parent path", file("acoustic-model/../../escaped")},
        {"absolute path", file((QDir::tempPath() + QStringLiteral("/vantorel-escaped")).toStdString())},
        {"link to a parent", symlink("escaped", "../..")},
        {"link climbing inside first", symlink("acoustic-model/up", "../acoustic-model/../..")},
        {"absolute link", symlink("escaped", "/etc")},
        {"hard link to a parent", hardlink("escaped", "../../outside")},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries = validModel();
        entries.push_back(c.entry);
        offer(tarGz(entries));
        EXPECT_EQ(install(), invalid) << c.name;
        EXPECT_TRUE(ModelStore().installedLocales().contains(QStringLiteral("de_de")) == false) << c.name;
        EXPECT_TRUE(tree(modelsRoot(tempHome)).isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tempHome.dataHome() + QStringLiteral("/vantorel/escaped"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/vantorel-escaped"))) << c.name;
    }
}

TEST_F(ModelStoreTest, acceptsLinksThatStayInside)
{
    std::vector<Entry> entries = {dir("./"), dir("acoustic-model/"), file("acoustic-model/mdef"),
                                  file("acoustic-model/dict", "words"), file("language-model.lm.bin"),
                                  symlink("dictionary.dict", "acoustic-model/dict"),
                                  hardlink("acoustic-model/mdef-copy", "acoustic-model/mdef")};
    offer(tarGz(entries));
    EXPECT_EQ(install(), QString());
    QFile dictionary(modelsRoot(tempHome) + QStringLiteral("/de_de/dictionary.dict"));
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    EXPECT_EQ(dictionary.readAll(), QByteArray("words"));
}

TEST_F(ModelStoreTest, aLocaleTheCatalogueLacksOrThatIsMalformedIsUnsupported)
{
    offer(tarGz(validModel()));
    const ModelStore store;
    for (const char* locale : {"fr-FR", "../de-DE", "de-DE/x", ""}) {
        try {
            runTask(store.installationRequest(QString::fromUtf8(locale)));
            ADD_FAILURE() << locale;
        } catch (const TranscribeError& e) {
            EXPECT_EQ(e.message(), fillPlaceholders(trAny(QStringLiteral("不支持的识别语言：%@")), {QString::fromUtf8(locale)}));
        }
    }
    const QStringList supported = runTask(store.supportedLocales());
    EXPECT_TRUE(supported.contains(QStringLiteral("de_de")));
    EXPECT_TRUE(supported.contains(QStringLiteral("en_us"))); // the system model

    server.respond(QStringLiteral("GET"), QStringLiteral("/models/catalog.json"), 503, "{}");
    try {
        runTask(store.installationRequest(QStringLiteral("de-DE")));
        ADD_FAILURE() << "catalogue unavailable but no error";
    } catch (const TranscribeError& e) {
        EXPECT_TRUE(e.message().startsWith(trAny(QStringLiteral("无法获取语音模型列表：%@")).section(QStringLiteral("%@"), 0, 0)));
    }
    EXPECT_EQ(runTask(store.supportedLocales()), QStringList{QStringLiteral("en_us")});
}

TEST_F(ModelStoreTest, releaseRemovesOnlyADownloadedModel)
{
    offer(tarGz(validModel()));
    ASSERT_EQ(install(), QString());
    ASSERT_TRUE(TranscribeEngine::installedModelLocales().contains(QStringLiteral("de_de")));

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
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "en_us"}, {"en_US", "en_us"}, {"zh-Hans", "zh_hans"}, {"zh_Hans_CN", "zh_hans_cn"},
        {"es-419", "es_419"}, {"fil", "fil"}, {"", ""}, {"e", ""}, {"english", ""}, {"en-USA1", ""},
        {"../en", ""}, {"en/US", ""}, {"en-US/..", ""}, {"en US", ""}, {"en-US\n", ""}, {"en-", ""},
    };
    for (const auto& [locale, normalized] : cases)
        EXPECT_EQ(ModelStore::normalizedLocale(QString::fromUtf8(locale)), QString::fromUtf8(normalized)) << locale;
}

} // namespace
