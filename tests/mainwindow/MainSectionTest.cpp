// The pages' titles and ids, and how the arrow keys walk the sidebar.
#include "foundation/MainSection.h"
#include "mainwindow/sidebar/SidebarArrowRule.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Lookup is an exact match on the untranslated title: each of the six Chinese titles names its
// page, while the English word, its lowercase form, an empty title and a title with a leading or
// trailing space all give no page.
TEST(MainSectionTest, OnlyTheExactUntranslatedTitleNamesAPage)
{
    struct Case {
        QString title;
        std::optional<MainSection> section;
    };
    const Case cases[] = {
        {QStringLiteral("字幕"), MainSection::captions},   {QStringLiteral("记录"), MainSection::history},
        {QStringLiteral("术语表"), MainSection::glossary}, {QStringLiteral("语言"), MainSection::languages},
        {QStringLiteral("设置"), MainSection::settings},   {QStringLiteral("帮助"), MainSection::help},
        {QStringLiteral("Captions"), std::nullopt},        {QString(), std::nullopt},
        {QStringLiteral("帮助 "), std::nullopt},           {QStringLiteral(" 字幕"), std::nullopt},
        {QStringLiteral("captions"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainSectionFromTitle(c.title), c.section) << qPrintable(c.title);
}

// Walks allMainSections by position, so the array's order is the sidebar order and each page's
// index equals its place in it.
TEST(MainSectionTest, EveryPageHasADistinctIdTitleAndSymbolInSidebarOrder)
{
    QStringList ids;
    for (size_t i = 0; i < allMainSections.size(); ++i) {
        const MainSection section = allMainSections[i];
        EXPECT_EQ(mainSectionIndex(section), int(i));
        // The title key must lead back to the same page, so mainSectionTitleKey and
        // mainSectionFromTitle stay inverse.
        EXPECT_EQ(mainSectionFromTitle(mainSectionTitleKey(section)), section);
        EXPECT_FALSE(mainSectionSymbol(section).isEmpty());
        ids.append(mainSectionId(section));
    }
    // Comparing the whole list checks both that the ids are distinct and that they follow the
    // sidebar order.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("captions"), QStringLiteral("history"), QStringLiteral("glossary"),
                                QStringLiteral("languages"), QStringLiteral("settings"), QStringLiteral("help")}));
}

// The rule steps one row from the focused page if there is one, else from the selection, and
// clamps at both ends. With neither, down gives history and up gives captions, the same as
// stepping from captions. Left and right give no target at all, not the current page.
TEST(MainSectionTest, ArrowKeysStepFromTheFocusElseTheSelectionAndStopAtTheEnds)
{
    using S = MainSection;
    using A = SidebarArrow;
    struct Case {
        const char* what;
        A key;
        std::optional<S> focused;
        std::optional<S> selection;
        std::optional<S> target;
    };
    const Case cases[] = {
        {"down on the last page stays", A::down, S::help, S::help, S::help},
        {"up on the first page stays", A::up, S::captions, S::captions, S::captions},
        {"nothing focused or selected: down", A::down, std::nullopt, std::nullopt, S::history},
        {"nothing focused or selected: up", A::up, std::nullopt, std::nullopt, S::captions},
        {"the selection when no row has focus", A::down, std::nullopt, S::glossary, S::languages},
        {"the focused row wins over the selection", A::down, S::settings, S::captions, S::help},
        {"the focused row wins going up", A::up, S::history, S::help, S::captions},
        {"left does nothing", A::left, S::history, S::history, std::nullopt},
        {"right does nothing", A::right, std::nullopt, S::settings, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sidebarArrowTarget(c.key, c.focused, c.selection), c.target) << c.what;
}

} // namespace
