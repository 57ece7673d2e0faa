/*
 * Tests how the UI language is chosen from the POSIX locale variables through
 * UILang::systemDefault, systemPreferredLanguages and forPreferredLanguage, and the fixed list
 * behind UILang::all and find. LocaleEnvironment sets exactly the four locale variables for one
 * scope, unsetting any the case does not give, and restores the earlier values when it is
 * destroyed. Each table case therefore sees only its own variables.
 */
#include "foundation/UILang.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Sets the locale variables for its lifetime (unset when none) and restores them.
class LocaleEnvironment {
public:
    // Every one of these variables is saved and then set or unset, so nothing from the test
    // runner's environment leaks into a case.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    explicit LocaleEnvironment(const std::map<std::string, std::string>& values)
    {
        for (const char* name : kNames) {
            // Unset and set-but-empty are recorded apart, because several cases depend on that
            // difference (LANG="" and LC_ALL="").
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            const auto it = values.find(name);
            if (it == values.end())
                qunsetenv(name);
            else
                qputenv(name, QByteArray::fromStdString(it->second));
        }
    }
    ~LocaleEnvironment()
    {
        // Restores each variable to its saved value, or unsets it if it had none.
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

struct EnvCase {
    std::map<std::string, std::string> env;
    QString code;
    QString prompt;
    QString locale;
};

TEST(UILang, SystemDefaultFollowsTheLocaleEnvironment)
{
    const QString hant = "zh-Hant", hans = "zh-Hans";
    const std::vector<EnvCase> cases = {
        {{}, "en", "English", "en_US"},
        {{{"LANG", "zh_TW.UTF-8"}}, hant, "Traditional Chinese", "zh_TW"},
        {{{"LANG", "zh_HK.UTF-8"}}, hant, "Traditional Chinese", "zh_TW"},
        {{{"LANG", "zh_Hant_TW.UTF-8"}}, hant, "Traditional Chinese", "zh_TW"},
        {{{"LANG", "zh_SG.UTF-8"}}, hans, "Simplified Chinese", "zh_CN"},
        {{{"LANG", "zh_CN.GB18030"}}, hans, "Simplified Chinese", "zh_CN"},
        {{{"LANG", "zh"}}, hans, "Simplified Chinese", "zh_CN"},
        {{{"LANG", "ja_JP.eucJP"}}, "ja", "Japanese", "ja_JP"},
        {{{"LANG", "ko_KR.UTF-8"}}, "ko", "Korean", "ko_KR"},
        {{{"LANG", "fr_FR.UTF-8"}}, "en", "English", "en_US"},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, "en", "English", "en_US"},
        {{{"LANG", "C.UTF-8"}}, "en", "English", "en_US"},
        {{{"LANG", "POSIX"}}, "en", "English", "en_US"},
        {{{"LANG", ""}}, "en", "English", "en_US"},
        // LANGUAGE comes first; empty and C entries in it are skipped.
        {{{"LANGUAGE", "ja:en"}, {"LANG", "ko_KR.UTF-8"}}, "ja", "Japanese", "ja_JP"},
        {{{"LANGUAGE", "::C:zh_TW"}, {"LANG", "en_US.UTF-8"}}, hant, "Traditional Chinese", "zh_TW"},
        {{{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko", "Korean", "ko_KR"},
        // The messages locale: LC_ALL over LC_MESSAGES over LANG; empty means unset.
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "zh_TW.UTF-8"}}, "ja", "Japanese", "ja_JP"},
        {{{"LC_MESSAGES", "zh_HK.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, hant, "Traditional Chinese", "zh_TW"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, "ko", "Korean", "ko_KR"},
        {{{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, "en", "English", "en_US"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.env)
            trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        LocaleEnvironment env(c.env);
        const UILang lang = UILang::systemDefault();
        EXPECT_EQ(lang.code, c.code);
        EXPECT_EQ(lang.prompt, c.prompt);
        EXPECT_EQ(lang.locale, c.locale);
        // find on the chosen code returns the same entry, so systemDefault only produces entries
        // from the known list.
        EXPECT_EQ(UILang::find(lang.code), lang);
    }
}

TEST(UILang, PreferredLanguagesListLanguageEntriesThenTheMessagesLocale)
{
    LocaleEnvironment env({{"LANGUAGE", "ja_JP:en:ja_JP"}, {"LC_MESSAGES", "ko_KR.UTF-8@euro"}, {"LANG", "fr_FR"}});
    // LANGUAGE entries are listed first with "_" turned into "-", and the repeated ja_JP is listed
    // once. LC_MESSAGES comes next, with ".UTF-8@euro" removed. LANG is left out because
    // LC_MESSAGES is set.
    EXPECT_EQ(UILang::systemPreferredLanguages(), (QStringList{"ja-JP", "en", "ko-KR"}));
}

TEST(UILang, PreferredLanguageTagsUseCaseSensitivePrefixes)
{
    // Matching is case-sensitive: "zh-tw" falls back to zh-Hans and "JA-JP" to en. A script subtag
    // decides before a region, so zh-Hant-CN gives zh-Hant.
    const std::vector<std::pair<QString, QString>> cases = {
        {"zh-HK", "zh-Hant"}, {"zh-TW", "zh-Hant"}, {"zh-Hant-CN", "zh-Hant"}, {"zh-SG", "zh-Hans"},
        {"zh-Hans-TW", "zh-Hans"}, {"zh-tw", "zh-Hans"}, {"ko-KR", "ko"}, {"ja", "ja"},
        {"JA-JP", "en"}, {"fr-FR", "en"}, {"", "en"},
    };
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(UILang::forPreferredLanguage(tag).code, code) << tag.toStdString();
}

TEST(UILang, AllListsTheFiveLanguagesInDisplayOrder)
{
    QStringList codes;
    for (const UILang& lang : UILang::all())
        codes << lang.code;
    EXPECT_EQ(codes, (QStringList{"zh-Hans", "zh-Hant", "ja", "en", "ko"}));
    EXPECT_EQ(UILang::find("zh-Hant")->native, QStringLiteral("繁體中文"));
    // find takes the list's own codes, not locale tags such as zh-TW.
    EXPECT_FALSE(UILang::find("zh-TW").has_value());
}

} // namespace
