// The languages page's pure rules: a meeting locale's model state and what its
// row reads out, the add menu, the order of the supported locales, the
// meeting-language choices and the picker locks.
#include "foundation/L10n.h"
#include "mainwindow/languages/LanguagesRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace LanguagesRules;

namespace {

// Each case gives a locale identifier, the installed model keys and the progress entries, and
// expects a status, whether a bar shows and the read-out value. Installed keys are lower case with
// underscores, so "zh-Hans-CN" meets "zh_hans_cn", while progress entries are keyed by the
// identifier as written. The 0.29 case expects 28%, which is what truncating 0.29 × 100 gives,
// since that double lies just under 29.
TEST(LanguagesRulesTest, ModelStateOfAMeetingLocale)
{
    const struct {
        const char* name;
        QString identifier;
        QSet<QString> installed;
        QMap<QString, double> progress;
        ModelStatus status;
        bool bar;
        QString value;
    } cases[] = {
        {"installed through its model key", QStringLiteral("en_US"), {QStringLiteral("en_us")}, {},
         ModelStatus::installed, false, QStringLiteral("已安装")},
        {"a dash spelling shares the key", QStringLiteral("zh-Hans-CN"), {QStringLiteral("zh_hans_cn")}, {},
         ModelStatus::installed, false, QStringLiteral("已安装")},
        {"installed wins over a progress entry", QStringLiteral("en_US"), {QStringLiteral("en_us")},
         {{QStringLiteral("en_US"), 0.5}}, ModelStatus::installed, false, QStringLiteral("已安装")},
        {"downloading", QStringLiteral("ja_JP"), {}, {{QStringLiteral("ja_JP"), 0.42}}, ModelStatus::downloading, true,
         QStringLiteral("下载中 42%")},
        {"percent is cut, not rounded", QStringLiteral("ja_JP"), {}, {{QStringLiteral("ja_JP"), 0.29}},
         ModelStatus::downloading, true, QStringLiteral("下载中 28%")},
        {"progress 1 not yet installed shows no bar", QStringLiteral("ja_JP"), {}, {{QStringLiteral("ja_JP"), 1.0}},
         ModelStatus::downloading, false, QStringLiteral("下载中 100%")},
        {"progress keyed by the model key is not the locale's", QStringLiteral("en_US"), {},
         {{QStringLiteral("en_us"), 0.5}}, ModelStatus::needsDownload, false, QStringLiteral("需下载")},
        {"nothing known", QStringLiteral("ko_KR"), {QStringLiteral("en_us")}, {}, ModelStatus::needsDownload, false,
         QStringLiteral("需下载")},
    };
    // Status, bar and read-out value are each checked per case, with the case name streamed into
    // any failure. The progress-1.0 case shows that a full download without an installed model
    // still counts as downloading but draws no bar.
    for (const auto& c : cases) {
        const LocaleModelState state = modelState(c.identifier, c.installed, c.progress);
        EXPECT_EQ(state.status, c.status) << c.name;
        EXPECT_EQ(state.showsProgressBar(), c.bar) << c.name;
        EXPECT_EQ(accessibleValue(state), c.value) << c.name;
    }
}

// addMenuLocales keeps the supported list's order and drops listed locales by exact string match.
// So "en-US" does not hide "en_US", and once every supported locale is listed nothing is offered.
TEST(LanguagesRulesTest, TheAddMenuOffersOnlyUnlistedLocales)
{
    const QStringList supported{QStringLiteral("de_DE"), QStringLiteral("en_US"), QStringLiteral("ja_JP")};
    const struct {
        const char* name;
        QStringList listed;
        QStringList offered;
    } cases[] = {
        {"nothing listed", {}, supported},
        {"listed ones left out, order kept", {QStringLiteral("ja_JP"), QStringLiteral("de_DE")}, {QStringLiteral("en_US")}},
        {"comparison is exact", {QStringLiteral("en-US")}, supported},
        {"all listed", supported, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addMenuLocales(supported, c.listed), c.offered) << c.name;
    // An empty supported list gives an empty menu, even with nothing listed.
    EXPECT_TRUE(addMenuLocales({}, {}).isEmpty());
}

// The expected order, traced by code point, is Afar, Ewe (b), Ewe (f), Zulu, ewe, Éwé (U+00C9 is
// above every ASCII letter), U+FF21, then U+1F600. In UTF-16 the emoji starts with a surrogate
// below U+FF21 and would sort first, so this order needs a full code-point comparison. b stays
// before f because equal names keep their input order.
TEST(LanguagesRulesTest, SupportedLocalesSortByNameCodePointByCodePoint)
{
    const QMap<QString, QString> names{
        {QStringLiteral("a"), QStringLiteral("Zulu")},
        {QStringLiteral("b"), QStringLiteral("Ewe")},
        {QStringLiteral("c"), QStringLiteral("Éwé")},  // accented capital: after every unaccented capital
        {QStringLiteral("d"), QStringLiteral("ewe")},  // lower case after the capitals
        {QStringLiteral("e"), QStringLiteral("Afar")},
        {QStringLiteral("f"), QStringLiteral("Ewe")},  // equal names keep their order
        {QStringLiteral("g"), QString::fromUcs4(U"\U0001F600")},
        {QStringLiteral("h"), QString::fromUcs4(U"\uFF21")}, // before the plane-1 name, unlike UTF-16 order
    };
    const auto name = [&](const QString& id) { return names.value(id); };
    EXPECT_EQ(sortedByName({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                            QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")},
                           name),
              (QStringList{QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("f"), QStringLiteral("a"),
                           QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("h"), QStringLiteral("g")}));
    // Two equal names given in reverse order stay reversed, so ties keep input order and are not
    // broken by identifier.
    EXPECT_EQ(sortedByName({QStringLiteral("f"), QStringLiteral("b")}, name),
              (QStringList{QStringLiteral("f"), QStringLiteral("b")}));
}

// With no meeting locales, meetingChoices falls back to two fixed choices, English then Japanese.
// With listed ones it keeps their order and appends " · 需下载" only where the model key is not
// installed, so en_US, installed as "en_us", reads as its bare name.
TEST(LanguagesRulesTest, MeetingChoices)
{
    const QList<MeetingChoice> fixed = meetingChoices({}, {QStringLiteral("en_us")});
    ASSERT_EQ(fixed.size(), 2);
    EXPECT_EQ(fixed[0].text, QStringLiteral("英语"));
    EXPECT_EQ(fixed[0].identifier, QStringLiteral("en_US"));
    EXPECT_EQ(fixed[1].text, QStringLiteral("日语"));
    EXPECT_EQ(fixed[1].identifier, QStringLiteral("ja_JP"));

    const QList<MeetingChoice> known =
        meetingChoices({QStringLiteral("ja_JP"), QStringLiteral("en_US")}, {QStringLiteral("en_us")});
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[0].identifier, QStringLiteral("ja_JP"));
    EXPECT_EQ(known[0].text, localeName(QStringLiteral("ja_JP")) + QStringLiteral(" · 需下载"));
    EXPECT_EQ(known[1].identifier, QStringLiteral("en_US"));
    EXPECT_EQ(known[1].text, localeName(QStringLiteral("en_US")));
}

// SessionFlags is filled by position; going by the case names, its four flags are running,
// starting, resuming and switching the meeting language. The target picker locks in every non-idle
// state. The meeting picker stays free in a plain running session and locks while starting,
// resuming or switching.
TEST(LanguagesRulesTest, WhichPickersLockInWhichSessionState)
{
    const struct {
        const char* name;
        SessionFlags flags;
        bool meeting, target;
    } cases[] = {
        {"idle", {}, false, false},
        {"running", {true, false, false, false}, false, true},
        {"starting", {false, true, false, false}, true, true},
        {"resuming", {true, false, true, false}, true, true},
        {"switching the meeting language", {true, false, false, true}, true, true},
    };
    for (const auto& c : cases) {
        const PickerLocks locks = pickerLocks(c.flags);
        EXPECT_EQ(locks.meeting, c.meeting) << c.name;
        EXPECT_EQ(locks.target, c.target) << c.name;
    }
}

} // namespace
