/*
 * Exercises a JSON settings store under a temporary home: typed values that survive a reload,
 * values past a size cap cut on load with the original kept aside at the first write, corrupt
 * files moved aside so the store starts empty, and writes that leave the old file whole when
 * interrupted before the replace. The fixture helpers plant raw bytes in the file and read files
 * back, bypassing the store. A file whose original cannot be kept or moved aside is never
 * replaced, while the new value stays in memory for the run. Reads from other threads during
 * writes must see consistent values.
 */
#include "platform/SettingsStore.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class SettingsStoreTest : public TempHomeTest {
protected:
    // The replace hook is static, so it is cleared after every test or it would interrupt the
    // writes of later tests.
    void TearDown() override { SettingsStore::setBeforeReplaceHookForTesting({}); }

    // The same path the standard store uses under the temporary config home, as the standard-store
    // test checks.
    QString path() const { return tempHome.configHome() + QStringLiteral("/vantorel/settings.json"); }
    // Writes bytes straight to disk so a test can plant oversized or corrupt content the store
    // never wrote.
    void writeFile(const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Empty for a file that cannot be opened, so a missing backup never equals real content.
    QByteArray readFile(const QString& which) const
    {
        QFile file(which);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns bare file names; callers join them with the directory.
    QStringList corruptBackups() const
    {
        return QDir(QFileInfo(path()).absolutePath())
            .entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files);
    }
};

TEST_F(SettingsStoreTest, EveryValueTypeSurvivesAReload)
{
    const QJsonObject nested{{"provider", "google"}, {"flags", QJsonArray{true, 2}}};
    {
        SettingsStore store(path());
        EXPECT_TRUE(store.setValue("uiLanguage", QStringLiteral("zh-Hant")));
        EXPECT_TRUE(store.setValue("showDockIcon", false));
        EXPECT_TRUE(store.setValue("fontSize", 17));
        EXPECT_TRUE(store.setValue("panelOpacity", 0.85));
        EXPECT_TRUE(store.setValue("meetingLocales", QJsonArray{"en_US", "ja_JP"}));
        EXPECT_TRUE(store.setValue("mixed", QJsonArray{"a", 1}));
        EXPECT_TRUE(store.setValue("account", nested));
        // An explicit null stays a present key, unlike a removed one, which reads as undefined.
        EXPECT_TRUE(store.setValue("nothing", QJsonValue::Null));
        EXPECT_TRUE(store.setValue("gone", QStringLiteral("soon")));
        EXPECT_TRUE(store.remove("gone"));
    }
    SettingsStore store(path());
    EXPECT_EQ(store.string("uiLanguage"), QStringLiteral("zh-Hant"));
    EXPECT_EQ(store.boolean("showDockIcon"), false);
    EXPECT_EQ(store.number("fontSize"), 17.0);
    EXPECT_EQ(store.number("panelOpacity"), 0.85);
    EXPECT_EQ(store.stringList("meetingLocales"), (QStringList{"en_US", "ja_JP"}));
    EXPECT_EQ(store.array("mixed"), (QJsonArray{"a", 1}));
    EXPECT_EQ(store.object("account"), nested);
    EXPECT_TRUE(store.contains("nothing"));
    EXPECT_TRUE(store.value("nothing").isNull());
    EXPECT_FALSE(store.contains("gone"));
    EXPECT_TRUE(store.value("gone").isUndefined());

    // Typed reads of another type give nothing rather than a converted value.
    EXPECT_FALSE(store.boolean("uiLanguage"));
    EXPECT_FALSE(store.string("fontSize"));
    EXPECT_FALSE(store.number("showDockIcon"));
    EXPECT_FALSE(store.object("meetingLocales"));
    EXPECT_FALSE(store.stringList("mixed"));
    EXPECT_FALSE(store.array("account"));
    // A missing key reads as empty, just as a key of another type does.
    EXPECT_FALSE(store.string("missing"));
}

// Strings "term-" plus six zero-padded digits, 11 UTF-16 units each; i = 42 gives term-000042.
QJsonArray glossaryTerms(int count)
{
    QJsonArray terms;
    for (int i = 0; i < count; ++i)
        terms.append(QStringLiteral("term-%1").arg(i, 6, 10, QLatin1Char('0')));
    return terms;
}

TEST_F(SettingsStoreTest, ValuesFarBeyondAnyCapAreBoundedOnLoadAndWrittenBackLoadable)
{
    // maxStringUnits bounds a whole value in UTF-16 units, whether it is a string, an array or an
    // object.
    const qsizetype cap = SettingsStore::maxStringUnits;
    // A thumb with a skin tone, 4 UTF-16 units, straddling the cut: cut inside
    // it, the written file held a lone surrogate and loaded as corrupt.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    // At 12 units per term, the kept array is the first cap / 12 terms: a cap of 1200 would keep
    // 100.
    const QJsonArray terms = glossaryTerms(400'000); // 11 units each, 6 MB of JSON
    const struct Case {
        const char* what;
        QJsonValue stored;
        QJsonValue kept;
    } cases[] = {
        {"a glossary within the caps", QString(4000, u'g'), QString(4000, u'g')},
        {"exactly at the cut", QString(cap, u'g'), QString(cap, u'g')},
        {"5 MB", QString(5 << 20, u'g'), QString(cap, u'g')},
        {"50 MB", QString(50 << 20, u'g'), QString(cap, u'g')},
        {"a character across the cut", QString(cap - 2, u'g') + thumb + QString(10, u'g'), QString(cap - 2, u'g')},
        {"a character ending at the cut", QString(cap - 4, u'g') + thumb + QString(10, u'g'),
         QString(cap - 4, u'g') + thumb},
        // Each term counts its 11 units and one for the entry.
        {"an array of terms past the cap", terms, glossaryTerms(int(cap / 12))},
        {"an object past the cap", QJsonObject{{"a", 1}, {"b", QString(cap, u'b')}, {"c", 2}}, QJsonObject{{"a", 1}}},
    };
    // With cap - 2 units before it, the 4-unit character would end 2 units past the cap, so it is
    // dropped whole and cap - 2 units remain; with cap - 4 before it, it ends exactly at the cap
    // and stays. In the object case, once member b reaches the cap, b and every later member go,
    // even the small c.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the glossary is cut; the other keys beside it load untouched.
        const QByteArray original =
            QJsonDocument(QJsonObject{{"glossary", c.stored}, {"targetLang", "English"}, {"fontSize", 17}})
                .toJson(QJsonDocument::Compact);
        writeFile(original);
        SettingsStore store(path());
        EXPECT_EQ(store.value("glossary"), c.kept);
        EXPECT_EQ(store.string("targetLang"), QStringLiteral("English"));
        EXPECT_EQ(store.number("fontSize"), 17.0);

        // Written, the file loads back as it was written, and the original
        // of a bounded value is kept beside it.
        ASSERT_TRUE(store.setValue("onboarded", true));
        const SettingsStore reread(path());
        // Equal snapshots show the written file loads back with nothing cut further, and no
        // corrupt backup appears.
        EXPECT_EQ(reread.snapshot(), store.snapshot());
        EXPECT_TRUE(corruptBackups().isEmpty());
        if (c.kept == c.stored) {
            EXPECT_TRUE(store.oversizeBackupPath().isEmpty());
        } else {
            EXPECT_EQ(readFile(store.oversizeBackupPath()), original);
            // The written file holds the cut value, so it stays under 4 bytes per allowed unit,
            // well below the original.
            EXPECT_LT(QFileInfo(path()).size(), 4 * cap);
        }
    }
}

// Every message, of any type, logged while keepSettingsLog is installed.
QStringList g_settingsLog;

void keepSettingsLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_settingsLog.append(text);
}

TEST_F(SettingsStoreTest, AFileWithACutValueIsKeptAsideBeforeTheFirstWriteReplacesIt)
{
    const QByteArray original = QJsonDocument(QJsonObject{{"glossary", QString(5 << 20, u'g')}, {"fontSize", 17}})
                                    .toJson(QJsonDocument::Compact);
    writeFile(original);
    SettingsStore store(path());
    // Loading cuts the value in memory only; the backup appears at the first write.
    EXPECT_TRUE(store.oversizeBackupPath().isEmpty()) << "reading alone changes nothing on disk";

    g_settingsLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepSettingsLog);
    // Two writes in a row: a single backup and a single log line naming it show the original is
    // copied once, not per write.
    const bool written = store.setValue("onboarded", true);
    EXPECT_TRUE(store.setValue("fontSize", 18));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(written);

    const QString backup = store.oversizeBackupPath();
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("settings.json.oversize-")));
    EXPECT_EQ(readFile(backup), original);
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList({"settings.json.oversize-*"}, QDir::Files).size(), 1)
        << "one copy, at the first write";
    EXPECT_EQ(g_settingsLog.filter(backup).size(), 1) << qPrintable(g_settingsLog.join('\n'));
    const SettingsStore reread(path());
    // Cut to exactly maxStringUnits units.
    EXPECT_EQ(reread.string("glossary").value_or(QString()).size(), SettingsStore::maxStringUnits);
    EXPECT_EQ(reread.number("fontSize"), 18.0);
}

TEST_F(SettingsStoreTest, AFileWithACutValueThatCannotBeKeptAsideIsNeverReplaced)
{
    // The copy's name passes the 255-byte file-name limit, so it cannot be made.
    const QString dir = tempHome.configHome() + QStringLiteral("/long");
    QDir().mkpath(dir);
    // A 240-byte name: the oversize copy adds its suffix to it and passes 255 bytes.
    const QString longPath = dir + QLatin1Char('/') + QString(235, QLatin1Char('s')) + QStringLiteral(".json");
    const QByteArray original =
        QJsonDocument(QJsonObject{{"glossary", QString(SettingsStore::maxStringUnits + 1, u'g')}})
            .toJson(QJsonDocument::Compact);
    {
        QFile file(longPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    SettingsStore store(longPath);
    // The write is refused because the original could not be copied aside, but the value is still
    // set in memory.
    EXPECT_FALSE(store.setValue("onboarded", true));
    EXPECT_EQ(store.boolean("onboarded"), true); // kept for this run
    EXPECT_EQ(readFile(longPath), original);
    // Only the original is in the folder: no backup and no leftover temporary.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

TEST_F(SettingsStoreTest, AnInterruptedWriteLeavesTheOldFileIntact)
{
    SettingsStore store(path());
    ASSERT_TRUE(store.setValue("transcriptDir", QStringLiteral("/old")));
    const QByteArray before = readFile(path());

    bool interrupted = false;
    // Runs after the new content is written under its temporary name and before it replaces the
    // file; returning false stops the write there.
    SettingsStore::setBeforeReplaceHookForTesting([&] {
        interrupted = true;
        return false; // the process "dies" with the new content under its temporary name
    });
    EXPECT_FALSE(store.setValue("transcriptDir", QStringLiteral("/new")));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(SettingsStore(path()).string("transcriptDir"), QStringLiteral("/old"));

    SettingsStore::setBeforeReplaceHookForTesting({});
    // The refused value stayed in memory, so the next successful write saves it together with the
    // new key.
    EXPECT_TRUE(store.setValue("onboarded", true));
    SettingsStore reread(path());
    EXPECT_EQ(reread.string("transcriptDir"), QStringLiteral("/new"));
    EXPECT_EQ(reread.boolean("onboarded"), true);
}

TEST_F(SettingsStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty)
{
    // None of these parses as a JSON object.
    const std::vector<QByteArray> contents = {
        "{\"uiLanguage\": \"ja\",",      // cut off mid-write
        "[\"not\", \"an\", \"object\"]", // valid JSON of the wrong shape
        "",                              // empty file
        "\xff\xfe garbage",
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        // Backups left by the previous content are removed so each round finds exactly one.
        for (const QString& old : corruptBackups())
            QFile::remove(QFileInfo(path()).absolutePath() + QLatin1Char('/') + old);
        writeFile(content);

        SettingsStore store(path());
        EXPECT_TRUE(store.snapshot().isEmpty());
        const QStringList backups = corruptBackups();
        ASSERT_EQ(backups.size(), 1);
        const QString backup = QFileInfo(path()).absolutePath() + QLatin1Char('/') + backups.first();
        EXPECT_EQ(store.corruptBackupPath(), backup);
        EXPECT_EQ(readFile(backup), content);
        // The corrupt file is moved rather than copied, so its name is free for a fresh file.
        EXPECT_FALSE(QFile::exists(path()));

        // The next write starts a fresh file and leaves the user's copy alone.
        EXPECT_TRUE(store.setValue("onboarded", true));
        EXPECT_EQ(SettingsStore(path()).boolean("onboarded"), true);
        EXPECT_EQ(readFile(backup), content);
    }
}

TEST_F(SettingsStoreTest, ACorruptFileThatCannotBeMovedAsideIsNeverReplaced)
{
    // A name whose temporary sibling still fits the 255-byte file-name limit
    // but whose backup name does not, so the move aside fails (also for root).
    const QString dir = tempHome.configHome() + QStringLiteral("/long");
    QDir().mkpath(dir);
    // The same 240-byte name: a temporary sibling still fits the limit, but the corrupt backup
    // name does not.
    const QString longPath = dir + QLatin1Char('/') + QString(235, QLatin1Char('s')) + QStringLiteral(".json");
    {
        QFile file(longPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"uiLanguage\": ");
    }
    SettingsStore store(longPath);
    // No path is reported when the move aside failed.
    EXPECT_TRUE(store.corruptBackupPath().isEmpty());
    // Refused so the corrupt file the user may still need is not overwritten.
    EXPECT_FALSE(store.setValue("uiLanguage", QStringLiteral("ja")));
    EXPECT_EQ(store.string("uiLanguage"), QStringLiteral("ja")); // kept for this run
    EXPECT_EQ(readFile(longPath), QByteArray("{\"uiLanguage\": "));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

TEST_F(SettingsStoreTest, TwoCorruptFilesInOneMomentKeepSeparateBackups)
{
    // Two loads of the same path in quick succession must still get backups of different names.
    writeFile("{");
    SettingsStore first(path());
    writeFile("{{");
    SettingsStore second(path());
    EXPECT_NE(first.corruptBackupPath(), second.corruptBackupPath());
    EXPECT_EQ(readFile(first.corruptBackupPath()), QByteArray("{"));
    EXPECT_EQ(readFile(second.corruptBackupPath()), QByteArray("{{"));
}

TEST_F(SettingsStoreTest, TheFileIsReadableByItsOwnerOnly)
{
    writeFile("{\"uiLanguage\": \"en\"}");
    // Starts at 0644 with a umask of 0, so 0600 afterwards can only come from the store setting
    // the mode itself, not from the old file or the umask.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const mode_t oldMask = ::umask(0);
    SettingsStore store(path());
    const bool written = store.setValue("uiLanguage", QStringLiteral("ko"));
    ::umask(oldMask);
    ASSERT_TRUE(written);
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SettingsStoreTest, TheStandardStoreLivesInTheConfigFolder)
{
    // standard() returns one shared instance whose file is path() under the temporary home.
    SettingsStore& store = SettingsStore::standard();
    EXPECT_EQ(&store, &SettingsStore::standard());
    EXPECT_EQ(store.filePath(), path());
    ASSERT_TRUE(store.setValue("installID", QStringLiteral("abc")));
    EXPECT_EQ(SettingsStore(path()).string("installID"), QStringLiteral("abc"));
}

TEST_F(SettingsStoreTest, ThreadsReadConsistentValuesWhileTheMainThreadWrites)
{
    // Six readers poll number, snapshot and string while the main thread writes 40 pairs; a fault
    // is a missing counter, a counter going backwards, a non-number counter in the snapshot or a
    // malformed label.
    SettingsStore store(path());
    ASSERT_TRUE(store.setValue("counter", 0));
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 6; ++i) {
        readers.emplace_back([&] {
            double last = 0;
            while (!done.load()) {
                const auto counter = store.number("counter");
                const QJsonObject all = store.snapshot();
                // The label is missing until its first write, so the default keeps that case from
                // counting as a fault.
                const QString label = store.string("label").value_or(QStringLiteral("label-0"));
                if (!counter || *counter < last || !all.value("counter").isDouble()
                    || !label.startsWith(QLatin1String("label-")))
                    ++faults;
                last = counter.value_or(last);
            }
        });
    }
    // Results are not checked here; the file must still end with a counter of 40.
    for (int n = 1; n <= 40; ++n) {
        store.setValue("counter", n);
        store.setValue("label", QStringLiteral("label-%1").arg(n));
    }
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(SettingsStore(path()).number("counter"), 40.0);
}

} // namespace
