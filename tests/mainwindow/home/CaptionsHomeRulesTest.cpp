// The pure rules of the home page: preview texts, meeting-language choices and
// row texts, the hotkey line, the example sentences and record ages.
#include "foundation/L10n.h"
#include "mainwindow/home/CaptionsHomeRules.h"
#include "mainwindow/home/RelativeAge.h"
#include "mainwindow/home/TargetLanguages.h"
#include "shell/HotkeyInForce.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"
#include "views/HomeCaptionPreview.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Builds a caption chunk from its source and translation. By default the translation counts as
// complete.
CaptionChunk chunk(const QString& en, const QString& zh, bool complete = true)
{
    CaptionChunk c;
    c.en = en;
    c.zh = zh;
    c.translationComplete = complete;
    return c;
}

// A marker chunk stamped with the current time. The preview must skip it.
CaptionChunk marker(const QString& text)
{
    return CaptionChunk::marker(text, QDateTime::currentDateTimeUtc(), 0);
}

// Markers are skipped, and an unfinished translation ends in " …". With no translation yet, the
// preview shows "…", or the source while translation is paused. Pending text follows the chunks
// after a newline.
TEST(CaptionsHomeRulesTest, LivePreviewTexts)
{
    const struct {
        const char* name;
        QList<CaptionChunk> chunks;
        QString pendingEn, pendingDraft;
        bool translationPaused;
        QString source, translation;
    } cases[] = {
        {"chunk and marker show one chunk",
         {chunk(QStringLiteral("Hello all."), QStringLiteral("大家好。")), marker(QStringLiteral("（暂停了 2 分钟）"))},
         {}, {}, false, QStringLiteral("Hello all."), QStringLiteral("大家好。")},
        {"a streaming translation ends in an ellipsis",
         {chunk(QStringLiteral("We grew."), QStringLiteral("我们增长"), false)},
         {}, {}, false, QStringLiteral("We grew."), QStringLiteral("我们增长 …")},
        {"no translation yet is an ellipsis",
         {chunk(QStringLiteral("Next item."), {}, false)},
         {}, {}, false, QStringLiteral("Next item."), QStringLiteral("…")},
        {"no translation while paused shows the source",
         {chunk(QStringLiteral("Next item."), {}, false)},
         {}, {}, true, QStringLiteral("Next item."), QStringLiteral("Next item.")},
        {"a repeated acknowledgement collapses to its word",
         {chunk(QStringLiteral("OK ok OK"), QStringLiteral("好"))},
         {}, {}, false, QStringLiteral("ok"), QStringLiteral("好")},
        {"pending text follows the chunks",
         {chunk(QStringLiteral("One."), QStringLiteral("一。"))},
         QStringLiteral("and two"), QStringLiteral("还有二"), false,
         QStringLiteral("One.\nand two"), QStringLiteral("一。\n还有二")},
        {"nothing at all", {}, {}, {}, false, {}, {}},
    };
    // Each case carries its name into the failure message.
    for (const auto& c : cases) {
        const CaptionPreviewText text = CaptionsHomeRules::livePreview(c.chunks, c.pendingEn, c.pendingDraft,
                                                                       c.translationPaused);
        EXPECT_EQ(text.source, c.source) << c.name;
        EXPECT_EQ(text.translation, c.translation) << c.name;
    }
}

// The idle example always has the same English source. Its translation is picked by exact target
// name, so "Klingon", lower-case "simplified chinese" and an empty target all fall back to
// English.
TEST(CaptionsHomeRulesTest, IdlePreviewIsTheExampleInTheTargetLanguage)
{
    const struct {
        QString target;
        QString translation;
    } cases[] = {
        {QStringLiteral("English"), QStringLiteral("Let's review the next steps together.")},
        {QStringLiteral("Simplified Chinese"), QStringLiteral("我们一起确认接下来的安排。")},
        {QStringLiteral("Hebrew"), QStringLiteral("בואו נעבור יחד על הצעדים הבאים.")},
        {QStringLiteral("Klingon"), QStringLiteral("Let's review the next steps together.")},
        {QStringLiteral("simplified chinese"), QStringLiteral("Let's review the next steps together.")},
        {QString(), QStringLiteral("Let's review the next steps together.")},
    };
    for (const auto& c : cases) {
        // The session holds an old chunk, yet with no running state the preview stays the idle
        // example.
        ScriptedSession session(QJsonObject{
            {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("targetLang"), c.target},
                                                        {QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
            {QStringLiteral("chunks"), QJsonArray{QJsonObject{{QStringLiteral("en"), QStringLiteral("old")},
                                                              {QStringLiteral("zh"), QStringLiteral("旧")}}}}});
        session.state().setTargetLang(c.target);
        ASSERT_TRUE(CaptionsHomeRules::previewIsIdle(session.state()));
        const CaptionsHomeRules::PreviewLines lines = CaptionsHomeRules::previewLines(session.state());
        EXPECT_EQ(lines.source, QStringLiteral("Let's review the next steps together.")) << c.target.toStdString();
        EXPECT_EQ(lines.translation, c.translation) << c.target.toStdString();
        // The preview widget's own sample must agree with the rules for every target.
        EXPECT_EQ(HomeCaptionPreview::sampleTranslation(c.target), c.translation) << c.target.toStdString();
    }
}

TEST(CaptionsHomeRulesTest, RunningAndStartingPreviewsAreLive)
{
    // Running and paused sessions both show their live chunk instead of the example.
    for (const char* state : {"running", "paused"}) {
        ScriptedSession session(QJsonObject{
            {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
            {QStringLiteral("signedIn"), true},
            {QStringLiteral("state"), QString::fromLatin1(state)},
            {QStringLiteral("chunks"), QJsonArray{QJsonObject{{QStringLiteral("en"), QStringLiteral("Hi.")},
                                                              {QStringLiteral("zh"), QStringLiteral("嗨。")},
                                                              {QStringLiteral("complete"), true}}}}});
        EXPECT_FALSE(CaptionsHomeRules::previewIsIdle(session.state())) << state;
        const CaptionsHomeRules::PreviewLines lines = CaptionsHomeRules::previewLines(session.state());
        EXPECT_EQ(lines.source, QStringLiteral("Hi.")) << state;
        EXPECT_EQ(lines.translation, QStringLiteral("嗨。")) << state;
    }
    ScriptedSession starting(QJsonObject{
        {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
        {QStringLiteral("signedIn"), true}});
    // Starting is enough to leave the idle example. With no chunks yet, the source is empty.
    starting.state().setStarting(true);
    EXPECT_FALSE(CaptionsHomeRules::previewIsIdle(starting.state()));
    EXPECT_EQ(CaptionsHomeRules::previewLines(starting.state()).source, QString());
}

// The current locale comes first if it is not a meeting locale, then the meeting locales, then
// supported ones not yet listed, all compared as exact strings. In the third case, ko_KR, en_US
// and ja_JP come first, then de_DE.
TEST(CaptionsHomeRulesTest, MeetingLanguageChoices)
{
    const QStringList meeting{QStringLiteral("en_US"), QStringLiteral("ja_JP")};
    const struct {
        const char* name;
        QStringList all;
        QString current;
        QStringList expected;
    } cases[] = {
        {"before loading only the meeting locales", {}, QStringLiteral("en_US"), meeting},
        {"supported ones follow, duplicates dropped",
         {QStringLiteral("de_DE"), QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("fr_FR")},
         QStringLiteral("ja_JP"),
         {QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("de_DE"), QStringLiteral("fr_FR")}},
        {"a missing current locale comes first", {QStringLiteral("de_DE")}, QStringLiteral("ko_KR"),
         {QStringLiteral("ko_KR"), QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("de_DE")}},
        {"comparison is exact", {QStringLiteral("en-US")}, QStringLiteral("en_us"),
         {QStringLiteral("en_us"), QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("en-US")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionsHomeRules::homeLocales(meeting, c.all, c.current), c.expected) << c.name;
}

TEST(CaptionsHomeRulesTest, MeetingRowsNameMissingModels)
{
    // The installed set holds "en_us". Both "en_US" and "en-US" count as installed and get no
    // suffix, while ja_JP gets " · 需下载".
    const QSet<QString> installed{QStringLiteral("en_us")};
    const QString needsDownload = QStringLiteral(" · ") + L10n::tr(QStringLiteral("需下载"));
    EXPECT_EQ(CaptionsHomeRules::meetingLanguageRow(QStringLiteral("en_US"), installed), localeName(QStringLiteral("en_US")));
    EXPECT_EQ(CaptionsHomeRules::meetingLanguageRow(QStringLiteral("en-US"), installed), localeName(QStringLiteral("en-US")));
    EXPECT_EQ(CaptionsHomeRules::meetingLanguageRow(QStringLiteral("ja_JP"), installed),
              localeName(QStringLiteral("ja_JP")) + needsDownload);
}

// The line names what HotkeyInForce names, and where that is nothing (a
// Wayland session with no shortcut bound) no key at all.
TEST(CaptionsHomeRulesTest, HotkeyLineFollowsWhatIsInstalled)
{
    const QString combo = QStringLiteral("Ctrl+Alt+K"), tap = QStringLiteral("双击左 Super");
    // On X11 the line names the combination or the double tap. Elsewhere it asks for a binding,
    // unless a portal shortcut is named, and then that name is shown.
    const struct {
        bool x11;
        HotkeyMode mode;
        QString portal, line;
    } cases[] = {
        {true, HotkeyMode::combo, {}, QStringLiteral("快捷键 Ctrl+Alt+K")},
        {true, HotkeyMode::doubleCommand, {}, QStringLiteral("快捷键 双击左 Super")},
        {false, HotkeyMode::combo, {}, QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定")},
        {false, HotkeyMode::doubleCommand, {}, QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定")},
        {false, HotkeyMode::combo, QStringLiteral("Meta+Shift+C"), QStringLiteral("快捷键 Meta+Shift+C")},
    };
    for (const auto& c : cases) {
        const QString inForce = HotkeyInForce::name(c.x11, c.mode, combo, tap, c.portal);
        EXPECT_EQ(CaptionsHomeRules::hotkeyHint(inForce), c.line) << c.x11 << int(c.mode);
    }
}

TEST(CaptionsHomeRulesTest, LockedTargetName)
{
    // Exactly ten target languages. An unknown name comes back unchanged.
    EXPECT_EQ(TargetLanguages::all().size(), 10);
    EXPECT_EQ(TargetLanguages::nativeName(QStringLiteral("Korean")), QStringLiteral("한국어"));
    EXPECT_EQ(TargetLanguages::nativeName(QStringLiteral("Klingon")), QStringLiteral("Klingon"));
}

TEST(CaptionsHomeRulesTest, RecordAgesInTheUiLanguage)
{
    // A fixed "now" keeps the ages the same on every run.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 secondsAgo;
        const char* language;
        const char* text;
    } cases[] = {
        {20, "en", "now"},
        {5 * 60, "en", "5 minutes ago"},
        {3 * 3600 + 59, "en", "3 hours ago"},
        {2 * 86400, "en", "2 days ago"},
        {5 * 60, "zh-Hans", "5分钟前"},
        {-120, "en", "in 2 minutes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeAge::text(now.addSecs(-c.secondsAgo), now, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.secondsAgo << " " << c.language;
    }
    // Even a date in year 1 still gets a "years ago" text.
    EXPECT_TRUE(RelativeAge::text(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), now, QStringLiteral("en"))
                    .endsWith(QStringLiteral("years ago")));
}

} // namespace
