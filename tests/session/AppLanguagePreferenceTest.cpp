/*
 * Checks the language preference rules against real JSON settings files. It maps identifiers to
 * the five UI families, and picks the start language from the stored override list or, failing
 * that, from LANGUAGE. It also rewrites the override to a one-element list matching uiLanguage,
 * stores a chosen code, and hands the stored choice to L10n. Each case writes a fresh numbered
 * file through seed() and opens a SettingsStore on it. Results are read back either through a new
 * store or as raw bytes. ScopedLanguage pins the system language where a fallback is expected, and
 * TearDown resets L10n's process-wide language after each test.
 */
#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/AppLanguagePreference.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

namespace {

// An undefined value tells seed() to leave the key out entirely, which is distinct from storing
// null, an empty string or an empty list.
const QJsonValue kAbsent(QJsonValue::Undefined);

// Sets LANGUAGE for the lifetime of the object (the system's preferred language).
class ScopedLanguage {
public:
    // Records whether LANGUAGE was set at all. That way the destructor unsets a variable that was
    // absent, instead of leaving it set to an empty value.
    explicit ScopedLanguage(const char* value)
        : m_saved(qEnvironmentVariableIsSet("LANGUAGE") ? std::optional(qgetenv("LANGUAGE")) : std::nullopt)
    {
        qputenv("LANGUAGE", value);
    }
    ~ScopedLanguage()
    {
        if (m_saved)
            qputenv("LANGUAGE", *m_saved);
        else
            qunsetenv("LANGUAGE");
    }

private:
    std::optional<QByteArray> m_saved;
};

class AppLanguagePreferenceTest : public TempHomeTest {
protected:
    // The UI language in L10n is process-wide, so each test is followed by a reset to zh-Hans.
    void TearDown() override { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }

    // A settings file holding `uiLanguage` and `override` (undefined: absent).
    QString seed(const QJsonValue& uiLanguage, const QJsonValue& override)
    {
        // The counter gives every call its own file, so the cases in one loop never share
        // settings.
        const QString path = tempHome.home() + QStringLiteral("/settings-%1.json").arg(++m_files);
        QJsonObject content;
        if (!uiLanguage.isUndefined())
            content.insert(QStringLiteral("uiLanguage"), uiLanguage);
        if (!override.isUndefined())
            content.insert(QStringLiteral("AppleLanguages"), override);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(content).toJson());
        return path;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    int m_files = 0;
};

TEST(AppLanguageFamilyTest, MapsIdentifiersToTheFiveUiLanguages)
{
    // zh with Hant, HK or TW maps to zh-Hant, and any other zh maps to zh-Hans. Identifiers
    // outside the families, including an empty one and differently cased codes such as JA, fall to
    // en.
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hant-TW", "zh-Hant"}, {"zh-HK", "zh-Hant"}, {"zh-TW", "zh-Hant"}, {"zh-Hant", "zh-Hant"},
        {"zh-Hans-CN", "zh-Hans"}, {"zh", "zh-Hans"},     {"zh-CN", "zh-Hans"},  {"ja-JP", "ja"},
        {"ja", "ja"},              {"ko-KR", "ko"},       {"en-GB", "en"},       {"de-DE", "en"},
        {"", "en"},                {"JA", "en"}, // the tests are case-sensitive
    };
    for (const auto& [identifier, family] : cases) {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(AppLanguagePreference::family(QString::fromUtf8(identifier)), QString::fromUtf8(family));
    }
    EXPECT_EQ(AppLanguagePreference::supported(),
              (QSet<QString>{"zh-Hans", "zh-Hant", "ja", "en", "ko"}));
}

// With LANGUAGE set to ko_KR, only a list of strings counts as an override. Its first entry is
// mapped to a family, so zh-HK gives zh-Hant and de-DE gives en. An absent or empty override, a
// mixed list, or a plain string falls back to the system's ko.
TEST_F(AppLanguagePreferenceTest, StartLanguageIsTheOverridesFirstEntryElseTheSystems)
{
    const ScopedLanguage system("ko_KR");
    struct Case {
        const char* name;
        QJsonValue override;
        QString expected;
    };
    const Case cases[] = {
        {"override", QJsonArray{"zh-HK", "en"}, "zh-Hant"},
        {"override of another language", QJsonArray{"de-DE"}, "en"},
        {"no override", kAbsent, "ko"},
        {"empty list", QJsonArray{}, "ko"},
        {"not a list of strings", QJsonArray{1, "ja"}, "ko"},
        {"a string", QStringLiteral("ja"), "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsStore store(seed(kAbsent, c.override));
        EXPECT_EQ(AppLanguagePreference::startLanguage(store), c.expected);
    }
}

// A write happens only when uiLanguage is exactly a supported code and the override is anything
// other than a one-element list of it. The call then returns that code. For example, ja with [ja,
// en] becomes [ja]. ja-JP is not itself a supported code, so it writes nothing.
TEST_F(AppLanguagePreferenceTest, SynchronizeWritesTheOneElementOverrideOnlyWhenItDiffers)
{
    struct Case {
        const char* name;
        QJsonValue uiLanguage;
        QJsonValue override;
        std::optional<QString> returned;
        QJsonValue overrideAfter; // only checked when something was written
    };
    const Case cases[] = {
        {"no choice", kAbsent, QJsonArray{"en"}, std::nullopt, {}},
        {"empty choice", QString(""), kAbsent, std::nullopt, {}},
        {"not a string", 3, kAbsent, std::nullopt, {}},
        {"unsupported", QStringLiteral("fr"), kAbsent, std::nullopt, {}},
        {"unsupported variant", QStringLiteral("ja-JP"), QJsonArray{"en"}, std::nullopt, {}},
        {"already in place", QStringLiteral("ja"), QJsonArray{"ja"}, std::nullopt, {}},
        {"no override", QStringLiteral("ja"), kAbsent, "ja", QJsonArray{"ja"}},
        {"another override", QStringLiteral("ko"), QJsonArray{"en"}, "ko", QJsonArray{"ko"}},
        {"longer list beginning with it", QStringLiteral("ja"), QJsonArray{"ja", "en"}, "ja", QJsonArray{"ja"}},
        {"override of another type", QStringLiteral("zh-Hant"), QStringLiteral("zh-Hant"), "zh-Hant",
         QJsonArray{"zh-Hant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = seed(c.uiLanguage, c.override);
        // Raw bytes are compared, so even a rewrite with equal values would be caught.
        const QByteArray before = contents(path);
        {
            // The store is scoped so that it is gone before the file is reread or compared.
            SettingsStore store(path);
            EXPECT_EQ(AppLanguagePreference::synchronizeSavedLanguage(store), c.returned);
        }
        if (!c.returned) {
            EXPECT_EQ(contents(path), before); // nothing written
            continue;
        }
        const SettingsStore reread(path);
        EXPECT_EQ(reread.value(QStringLiteral("AppleLanguages")), c.overrideAfter);
        // Synchronizing touches only the override list. The stored choice stays as it was.
        EXPECT_EQ(reread.value(QStringLiteral("uiLanguage")), c.uiLanguage);
    }
}

// Every code is stored as the choice, even an empty or unsupported one. The override list becomes
// [code] only for an exact supported code, so fr, an empty code and EN all leave the seeded [en,
// de].
TEST_F(AppLanguagePreferenceTest, PersistAlwaysStoresTheChoiceAndMirrorsOnlySupportedCodes)
{
    struct Case {
        QString code;
        QJsonValue overrideAfter;
    };
    const Case cases[] = {
        {"ko", QJsonArray{"ko"}},
        {"zh-Hant", QJsonArray{"zh-Hant"}},
        {"en", QJsonArray{"en"}},
        {"fr", QJsonArray{"en", "de"}}, // the earlier override stays
        {"", QJsonArray{"en", "de"}},
        {"EN", QJsonArray{"en", "de"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QString path = seed(QStringLiteral("ja"), QJsonArray{"en", "de"});
        {
            SettingsStore store(path);
            AppLanguagePreference::persist(c.code, store);
        }
        const SettingsStore reread(path);
        EXPECT_EQ(reread.string(QStringLiteral("uiLanguage")), c.code);
        EXPECT_EQ(reread.value(QStringLiteral("AppleLanguages")), c.overrideAfter);
    }
}

// Without an override the process environment stays as it is; the text lookups
// get the stored choice, or follow the system without one.
TEST_F(AppLanguagePreferenceTest, ApplyingHandsTheStoredChoiceToTheTextLookups)
{
    const ScopedLanguage system("ko_KR");
    struct Case {
        const char* name;
        QJsonValue stored;
        QString expected;
    };
    const Case cases[] = {
        {"stored code", QStringLiteral("ja"), "ja"},
        {"nothing stored", kAbsent, "ko"},
        {"not a string", 3, "ko"},
        {"empty string", QString(""), "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store(seed(c.stored, kAbsent));
        AppLanguagePreference::applyProcessLanguage(store);
        EXPECT_EQ(L10n::currentUiLanguage(), c.expected);
        // In every case LANGUAGE stays at ko_KR, so the choice reaches L10n without going through
        // the environment.
        EXPECT_EQ(qgetenv("LANGUAGE"), QByteArray("ko_KR"));
    }
}

} // namespace
