// The first-run UI-language page: a tile sets the interface and target
// language and the page's texts switch; a first display stores the system's
// language; the grid's columns.
#include "foundation/L10n.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/AdaptiveTileGrid.h"
#include "onboarding/LanguageChoiceTile.h"
#include "onboarding/LanguagePage.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds {"preferences": {"uiLanguage": code}} by splicing code into JSON text as is. It is meant
// for plain codes such as "ja".
QJsonObject withUiLanguage(const char* code)
{
    return QJsonDocument::fromJson(QByteArray(R"({"preferences": {"uiLanguage": ")") + code + R"("}})").object();
}

// Tests read the texts as written; a test that switches the language puts it back.
struct LanguageGuard {
    // The destructor runs even when an assertion ends the test early, so each later test starts
    // with zh-Hans texts.
    ~LanguageGuard() { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};

TEST(LanguagePageTest, ATileSetsTheInterfaceAndTargetLanguageAndTheTextsSwitch)
{
    LanguageGuard guard;
    ScriptedSession session(withUiLanguage("zh-Hans"));
    LanguagePage page(session.state());
    page.resize(540, 400);
    page.show();
    EXPECT_TRUE(page.tile(QStringLiteral("zh-Hans"))->isSelected());
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("你最熟悉的语言是哪一个？"));

    // A single tile click sets both the interface language ("ja") and the target language
    // ("Japanese"), and moves the selection off zh-Hans.
    QTest::mouseClick(page.tile(QStringLiteral("ja")), Qt::LeftButton);
    EXPECT_EQ(session.state().uiLanguage(), QStringLiteral("ja"));
    EXPECT_EQ(session.state().targetLang(), QStringLiteral("Japanese"));
    EXPECT_TRUE(page.tile(QStringLiteral("ja"))->isSelected());
    EXPECT_FALSE(page.tile(QStringLiteral("zh-Hans"))->isSelected());
    // The title is retranslated at once, without rebuilding the page.
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("いちばん使い慣れた言語はどれですか？"));
    EXPECT_EQ(page.tile(QStringLiteral("ja"))->text(), QStringLiteral("日本語"));
}

TEST(LanguagePageTest, AFirstDisplayWithoutALanguageStoresTheSystemsOnly)
{
    LanguageGuard guard;
    // LANGUAGE is saved here and written back at the end, because the test changes it for the
    // whole process.
    const QByteArray before = qgetenv("LANGUAGE");
    // The region is dropped: "ko_KR" is expected to become the stored code "ko" with target
    // "Korean".
    qputenv("LANGUAGE", "ko_KR");
    {
        // The session itself fills in the system's language at start; the
        // page still covers a language cleared after that.
        ScriptedSession session(withUiLanguage("en"));
        // The language is cleared after the session starts, so the page, not the session, has to
        // fill it in.
        session.state().setUiLanguage(QString());
        LanguagePage page(session.state());
        page.show();
        EXPECT_EQ(session.state().uiLanguage(), QStringLiteral("ko"));
        EXPECT_EQ(session.state().targetLang(), QStringLiteral("Korean"));
        EXPECT_TRUE(page.tile(QStringLiteral("ko"))->isSelected());
    }
    {
        ScriptedSession session(withUiLanguage("en"));
        // The target is read before the page exists, so the check below shows the page left it
        // untouched.
        const QString target = session.state().targetLang();
        LanguagePage page(session.state());
        page.show();
        EXPECT_EQ(session.state().uiLanguage(), QStringLiteral("en"));
        EXPECT_EQ(session.state().targetLang(), target) << "a stored language is left alone";
    }
    qputenv("LANGUAGE", before);
}

TEST(LanguagePageTest, TheGridFitsAsManyColumnsOfAtLeast140AsTheWidthHolds)
{
    // From the cases, n columns fit when n*140 + (n-1)*10 <= width. Two columns need 290, three
    // need 440 and five need 740, so 480 gives 3 and 289 gives 1. Widths below 140 still get one
    // column.
    AdaptiveTileGrid grid(140, 10);
    const std::pair<int, int> cases[] = {{100, 1}, {140, 1}, {289, 1}, {290, 2}, {480, 3}, {740, 5}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(grid.columnsFor(width), columns) << width;

    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i)
        tiles.append(new LanguageChoiceTile(QString::number(i), false));
    // At 480 the five tiles take 3 columns, which gives two rows separated by one 10-pixel gap.
    grid.setTiles(tiles);
    grid.resize(480, grid.heightForWidth(480));
    grid.show();
    EXPECT_EQ(grid.heightForWidth(480), 2 * LanguageChoiceTile::minimumHeight + 10);
    for (QWidget* tile : tiles)
        EXPECT_GE(tile->width(), 140);
    // Index 3 is the first tile of the second row, so it sits one tile height plus the spacing
    // down.
    EXPECT_EQ(tiles[3]->y(), LanguageChoiceTile::minimumHeight + 10) << "the fourth tile starts the second row";
}

} // namespace
