// The glossary page: counting, the counter's colour, the two-way binding to the
// session and the editor's keyboard behaviour.
#include "MainWindowTestSupport.h"
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/glossary/GlossaryCount.h"
#include "mainwindow/glossary/GlossaryPage.h"
#include "platform/SettingsStore.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using mainwindow_test::OpenWindow;

// Joins count copies of line with line feeds and no final one; for example, lines(3) gives
// "term\nterm\nterm", and lines(0) gives an empty string.
QString lines(int count, const QString& line = QStringLiteral("term"))
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all.append(line);
    return all.join(QLatin1Char('\n'));
}

TEST(GlossaryPageTest, CountsNonBlankLinesAndUserPerceivedCharacters)
{
    struct Case {
        const char* what;
        QString text;
        int lines;
        int characters;
    };
    // Characters count every grapheme, spaces and line feeds included: 甲, then \n, \n, two spaces,
    // \n, then 乙, space, →, space, 丙 and a final \n make 12.
    const Case cases[] = {
        {"empty", QString(), 0, 0},
        {"blank and space-only lines do not count", QStringLiteral("甲\n\n  \n乙 → 丙\n"), 2, 12},
        {"a tab-only line is no line but its character counts", QStringLiteral("\t"), 0, 1},
        {"indented entries count", QStringLiteral("  Kubernetes\t\n\tAlice → 爱丽丝"), 2, 26},
        {"a family emoji is one character", QStringLiteral("👨‍👩‍👧"), 1, 1},
        {"no final line feed", QStringLiteral("a\nb"), 2, 3},
    };
    for (const Case& c : cases) {
        const GlossaryCount count = GlossaryCount::of(c.text);
        EXPECT_EQ(count.lines, c.lines) << c.what;
        EXPECT_EQ(count.characters, c.characters) << c.what;
    }
}

TEST(GlossaryPageTest, TheCounterWarnsOnlyAboveEitherLimit)
{
    struct Case {
        const char* what;
        QString text;
        bool warns;
    };
    // 80 lines and 4000 characters are the limits themselves; only one past either turns the
    // counter to the warning colour.
    const Case cases[] = {
        {"80 lines", lines(80), false},
        {"81 lines", lines(81), true},
        {"4000 characters", QString(4000, QLatin1Char('x')), false},
        {"4001 characters", QString(4001, QLatin1Char('x')), true},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so each case starts from its own state.
        OpenWindow open;
        // The glossary is set before the section is opened, so the page is built with the text
        // already there.
        open.state().setGlossary(c.text);
        open.state().setMainSection(MainSection::glossary);
        // The cast gives null if the current content is not a GlossaryPage.
        auto* page = qobject_cast<GlossaryPage*>(open.view().page()->content());
        ASSERT_NE(page, nullptr);
        const VTDynamicColor& expected = c.warns ? VTColor::warning() : VTColor::textSecondary();
        // Compares colour token names rather than resolved colours, so the check does not depend
        // on the appearance.
        EXPECT_EQ(page->counter()->colour().name(), expected.name()) << c.what;
        // Nothing is cut: the whole text is kept and stored.
        EXPECT_EQ(page->editor()->toPlainText(), c.text) << c.what;
        // The session's settings also hold the whole text under "glossary".
        EXPECT_EQ(open.session->settings().value(QStringLiteral("glossary")).toString(), c.text) << c.what;
    }
}

TEST(GlossaryPageTest, TheEditorAndTheSessionFollowEachOther)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    open.state().setMainSection(MainSection::glossary);
    auto* page = qobject_cast<GlossaryPage*>(open.view().page()->content());
    ASSERT_NE(page, nullptr);
    // The counter shows lines out of 80 and characters out of 4000.
    EXPECT_EQ(page->counter()->text(), QStringLiteral("0 / 80 条 · 0 / 4000 字"));
    EXPECT_EQ(page->counter()->colour().name(), VTColor::textSecondary().name());

    page->editor()->setFocus(Qt::TabFocusReason);
    // Each keystroke in the editor reaches the state at once.
    QTest::keyClicks(page->editor(), QStringLiteral("Alice"));
    EXPECT_EQ(open.state().glossary(), QStringLiteral("Alice"));
    EXPECT_EQ(page->counter()->text(), QStringLiteral("1 / 80 条 · 5 / 4000 字"));

    // A term added elsewhere (the tray panel) shows at once.
    open.state().addGlossaryTerm(QStringLiteral("Bob"));
    EXPECT_EQ(page->editor()->toPlainText(), open.state().glossary());
    // Two non-blank lines, "Alice" and "Bob".
    EXPECT_EQ(GlossaryCount::of(page->editor()->toPlainText()).lines, 2);

    // The new page of the next visit shows the same text.
    open.state().setMainSection(MainSection::help);
    open.state().setMainSection(MainSection::glossary);
    // Leaving and coming back gives a new page, so the pointer is fetched again.
    page = qobject_cast<GlossaryPage*>(open.view().page()->content());
    EXPECT_EQ(page->editor()->toPlainText(), open.state().glossary());
}

TEST(GlossaryPageTest, TabAndShiftTabLeaveTheEditorWithoutTyping)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    open.state().setMainSection(MainSection::glossary);
    auto* page = qobject_cast<GlossaryPage*>(open.view().page()->content());
    QPlainTextEdit* editor = page->editor();
    editor->setFocus(Qt::TabFocusReason);
    // Tab moves focus out of the editor instead of inserting a tab character.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(editor->hasFocus());
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(editor->hasFocus());
    // Neither key put any text into the glossary.
    EXPECT_EQ(open.state().glossary(), QString());
}

TEST(GlossaryPageTest, TheEditorIsNamedForAssistiveTechnologies)
{
    OpenWindow open;
    open.state().setMainSection(MainSection::glossary);
    auto* page = qobject_cast<GlossaryPage*>(open.view().page()->content());
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(page->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(QAccessible::Name), QStringLiteral("术语表"));
    EXPECT_EQ(editor->text(QAccessible::Description), page->helpLine()->text());
    // Any one of three signs of a monospace font passes, since the requested font and the font
    // actually used can differ.
    EXPECT_TRUE(page->editor()->font().fixedPitch() || page->editor()->font().styleHint() == QFont::Monospace ||
                QFontInfo(page->editor()->font()).fixedPitch());
}

TEST(GlossaryPageTest, ACounterTranslationWithoutPlaceholdersShowsAsItIs)
{
    // Serves a table only for "en", mapping the counter's source string to a text with no %@
    // placeholders; every other language gets no table.
    L10nTables::setReaderForTesting([](const QString& code) -> std::optional<QByteArray> {
        if (code == QLatin1String("en"))
            return QByteArray(R"({"%@ / 80 条 · %@ / 4000 字": "Glossary size"})");
        return std::nullopt;
    });
    L10n::setUiLanguage(QStringLiteral("en"));
    // The text is formatted while English is active, and the language and reader are restored
    // before the assertion, so a failure leaves neither changed for later tests.
    const QString shown = GlossaryCount::of(QStringLiteral("a\nb")).text();
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    L10nTables::setReaderForTesting({});
    EXPECT_EQ(shown, QStringLiteral("Glossary size"));
}

} // namespace
