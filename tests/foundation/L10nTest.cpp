/*
 * Tests UI text lookup. L10n::tr and trAny translate a Chinese source key through a per-language
 * JSON table, and L10nTables loads and caches those tables. fillPlaceholders fills %@ in order,
 * and localeName names a locale in the UI language. The fixture replaces the table reader with an
 * in-memory map and counts reads per language code, so each case can check both the text it gets
 * and how often a file was read. TearDown removes that reader and sets zh-Hans again, so each test
 * starts from the source language.
 */
#include "foundation/L10n.h"
#include "foundation/UILang.h"
#include "support/TempHome.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

// Tables served from memory; counts how often each language's file is read.
class L10nTest : public TempHomeTest {
protected:
    void SetUp() override { serveFiles(); }
    // Empties the table cache and serves `files` from now on.
    void serveFiles()
    {
        // The reader looks codes up in `files` when it is called, so a later change to `files` is
        // seen only by codes that are not cached yet.
        L10nTables::setReaderForTesting([this](const QString& code) -> std::optional<QByteArray> {
            // std::map::operator[] creates a zero count the first time a code is read. A code that
            // is never read therefore leaves no entry at all.
            ++reads[code];
            const auto it = files.find(code);
            // nullopt stands for a table file that does not exist.
            if (it == files.end())
                return std::nullopt;
            return it->second;
        });
    }
    void TearDown() override
    {
        L10nTables::setReaderForTesting({});
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    }

    std::map<QString, QByteArray> files;
    std::map<QString, std::atomic<int>> reads;
};

const QByteArray kJapanese = R"({"已停止": "停止しました", "默认会议语言：%@": "既定の会議言語：%@"})";

struct LookupCase {
    const char* name;
    QString language;
    std::optional<QByteArray> jaFile;
    QString key;
    QString expected;
    // 0 means the ja file was never read. 1 means the first lookup read it and the second was
    // served from the cache.
    int jaReads; // after two lookups
};

TEST_F(L10nTest, BothLookupsFollowTheLanguageAndTheTable)
{
    const std::vector<LookupCase> cases = {
        {"zh-Hans returns the key, reads nothing", "zh-Hans", kJapanese, "已停止", "已停止", 0},
        {"known key is translated", "ja", kJapanese, "已停止", "停止しました", 1},
        {"unknown key comes back unchanged", "ja", kJapanese, "开始", "开始", 1},
        {"missing table file: key, probed once", "ja", std::nullopt, "已停止", "已停止", 1},
        {"one number value spoils the table", "ja", R"({"已停止": "停止しました", "x": 1})", "已停止", "已停止", 1},
        {"invalid JSON is an empty table", "ja", R"({"已停止": "停止)", "已停止", "已停止", 1},
        {"top level not an object", "ja", R"(["已停止"])", "已停止", "已停止", 1},
        {"unknown language code", "xx", kJapanese, "已停止", "已停止", 0},
    };
    for (const auto& c : cases) {
        // Each case runs through both entry points, and both must agree on the text and the read
        // count.
        for (bool anyThread : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (anyThread ? " (trAny)" : " (L10n::tr)"));
            files.clear();
            if (c.jaFile)
                files["ja"] = *c.jaFile;
            // serveFiles runs again so the cache is emptied and the table filled for the previous
            // case is not reused.
            serveFiles();
            reads.clear();
            L10n::setUiLanguage(c.language);
            const auto look = [&] { return anyThread ? trAny(c.key) : L10n::tr(c.key); };
            EXPECT_EQ(look(), c.expected);
            EXPECT_EQ(look(), c.expected);
            EXPECT_EQ(reads["ja"].load(), c.jaReads);
        }
    }
}

TEST_F(L10nTest, LookupsReadNothingForTheSourceLanguage)
{
    {
        reads.clear();
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
        EXPECT_EQ(L10n::tr(QStringLiteral("已停止")), QStringLiteral("已停止"));
        EXPECT_EQ(trAny(QStringLiteral("已停止")), QStringLiteral("已停止"));
        // The check is that the map is empty, so zh-Hans was not even probed: any read would have
        // created an entry through operator[].
        EXPECT_TRUE(reads.empty());
    }
}

TEST_F(L10nTest, WithoutAChoiceTextsFollowTheSystemLanguage)
{
    files["ja"] = kJapanese;
    const QByteArray saved = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "ja_JP:en");
    // An empty choice makes the UI language come from the environment. The first LANGUAGE entry,
    // ja_JP, maps to ja.
    L10n::setUiLanguage(QString());
    EXPECT_EQ(L10n::currentUiLanguage(), QStringLiteral("ja"));
    EXPECT_EQ(trAny(QStringLiteral("已停止")), QStringLiteral("停止しました"));
    EXPECT_EQ(L10n::tr(QStringLiteral("默认会议语言：%@"), {QStringLiteral("en")}), QStringLiteral("既定の会議言語：en"));
    qputenv("LANGUAGE", "ko");
    EXPECT_EQ(L10n::currentUiLanguage(), QStringLiteral("ja")); // read once, not at every lookup
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    // Placeholders are filled even in the source language, and an integer argument becomes its
    // decimal text.
    EXPECT_EQ(trAny(QStringLiteral("默认会议语言：%@"), {1}), QStringLiteral("默认会议语言：1"));
    // The caller's LANGUAGE is put back, or removed if it was not set before.
    if (saved.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", saved);
}

// Unlike tr, table() reads the zh-Hans file when asked for it. A missing table (ko) is cached as
// empty, so it is probed only once.
TEST_F(L10nTest, TableAppliesNoSourceLanguageShortcutAndCachesEveryResult)
{
    files["zh-Hans"] = R"({"a": "b"})";
    EXPECT_EQ(L10nTables::table(QStringLiteral("zh-Hans")).value(QStringLiteral("a")), QStringLiteral("b"));
    files["zh-Hans"] = R"({"a": "c"})"; // a cached entry is never replaced
    EXPECT_EQ(L10nTables::table(QStringLiteral("zh-Hans")).value(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_TRUE(L10nTables::table(QStringLiteral("ko")).isEmpty());
    EXPECT_TRUE(L10nTables::table(QStringLiteral("ko")).isEmpty());
    EXPECT_EQ(reads["zh-Hans"].load(), 1);
    EXPECT_EQ(reads["ko"].load(), 1);
}

// Eight threads each look up 200 times at once. Every lookup must translate, and the file must be
// read exactly once, so concurrent first loads end in a single read.
TEST_F(L10nTest, RacingFirstLookupsReadTheFileOnce)
{
    files["ja"] = kJapanese;
    std::vector<std::thread> threads;
    std::atomic<int> translated{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                if (L10nTables::table(QStringLiteral("ja")).value(QStringLiteral("已停止")) == QStringLiteral("停止しました"))
                    ++translated;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(translated.load(), 8 * 200);
    EXPECT_EQ(reads["ja"].load(), 1);
}

// Each argument replaces the first %@ still left after the earlier replacements. In "inserted
// placeholder is taken next", "%@" fills the first slot and "乙" then replaces that inserted %@,
// giving "乙 和 %@". Numbers are written without digit grouping.
TEST(FillPlaceholders, FillsTheFirstRemainingPlaceholderWithEachArgument)
{
    struct Case {
        const char* name;
        QString format;
        QVariantList arguments;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"no arguments", "共 %@ 条", {}, "共 %@ 条"},
        {"one each", "%@ 到 %@", {QStringLiteral("甲"), QStringLiteral("乙")}, "甲 到 乙"},
        {"too few keeps the second", "%@ 到 %@", {QStringLiteral("甲")}, "甲 到 %@"},
        {"too many drops the third", "%@ 到 %@", {1, 2, 3}, "1 到 2"},
        {"inserted placeholder is taken next", "%@ 和 %@", {QStringLiteral("%@"), QStringLiteral("乙")}, "乙 和 %@"},
        {"negative integer, no grouping", "值 %@", {-1234567}, "值 -1234567"},
        {"64-bit integer", "%@", {qint64(-9000000000)}, "-9000000000"},
        {"unsigned integer", "%@", {quint64(18446744073709551615ULL)}, "18446744073709551615"},
        {"double", "%@", {2.5}, "2.5"},
        {"bool", "%@", {true}, "true"},
        {"no placeholder", "没有占位", {QStringLiteral("x")}, "没有占位"},
        {"lower-case %@ only", "%@ %@", {QStringLiteral("%")}, "% %@"},
        {"no percent-digit placeholders", "%1 %@", {QStringLiteral("x")}, "%1 x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fillPlaceholders(c.format, c.arguments), c.expected);
    }
}

// Resets the UI language after each case, because localeName depends on it.
class LocaleNameTest : public TempHomeTest {
protected:
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST_F(LocaleNameTest, NamesLocalesInTheUiLanguage)
{
    struct Case {
        QString uiLanguage;
        QString identifier;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"en", "ja_JP", "Japanese (Japan)"},
        {"en", "en-US", "English (United States)"},
        {"ja", "ja_JP", "日本語 (日本)"},
        {"zh-Hans", "en_US", "英语（美国）"},
        {"zh-Hant", "en_US", "英文（美國）"},
        {"ko", "ko_KR", "한국어(대한민국)"},
        {"en", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.uiLanguage + QLatin1Char('/') + c.identifier).toStdString());
        L10n::setUiLanguage(c.uiLanguage);
        // Identifiers with either "_" or "-" are accepted, and an empty identifier gives an empty
        // name.
        EXPECT_EQ(localeName(c.identifier), c.expected);
    }
}

// The tables that ship in the binary.
TEST(CompiledTables, EveryShippedTableLoadsAndKeepsItsPlaceholders)
{
    static const QRegularExpression placeholder(QStringLiteral("%@"));
    const QStringList codes = {QStringLiteral("zh-Hant"), QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("ko")};
    const auto reference = L10nTables::table(QStringLiteral("en"));
    ASSERT_FALSE(reference.isEmpty());
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const auto table = L10nTables::table(code);
        ASSERT_FALSE(table.isEmpty()) << "table missing or malformed";
        for (auto it = table.begin(); it != table.end(); ++it) {
            // A translation must keep as many %@ as its key, or fillPlaceholders would drop or
            // leave over arguments.
            EXPECT_EQ(it.value().count(placeholder), it.key().count(placeholder)) << it.key().toStdString();
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        }
        for (auto it = reference.begin(); it != reference.end(); ++it)
            EXPECT_TRUE(table.contains(it.key())) << "no translation for " << it.key().toStdString();
        // Combined with the check above, an equal size means the table has no keys beyond the en
        // reference.
        EXPECT_EQ(table.size(), reference.size());
    }
    // zh-Hans has no shipped table, since the keys themselves are the zh-Hans text.
    EXPECT_TRUE(L10nTables::table(QStringLiteral("zh-Hans")).isEmpty());
}

} // namespace
