#include "DesignTestSupport.h"
#include "foundation/ui/VTEditorTabNavigation.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

template <typename Editor>
void checkTabLeavesTheEditor()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* editor = new Editor;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(editor);
    layout->addWidget(after);
    auto* navigation = new VTEditorTabNavigation(editor);
    ASSERT_TRUE(design_test::activate(&window));

    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(editor->toPlainText(), QString());

    // Typing and Return behave as before.
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(editor, QStringLiteral("one"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("two"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("one\ntwo"));

    // Removing the component gives Tab back to the editor.
    delete navigation;
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("one\ntwo\t"));

    // Deleting the editor deletes the component from inside ~QWidget, when the
    // editor is no longer one: it must leave it alone (the sanitizer build
    // reports a call on it).
    new VTEditorTabNavigation(editor);
    editor->setFocus(Qt::TabFocusReason);
    delete editor;
}

TEST(VTEditorTabNavigationTest, TabLeavesAPlainTextEditor)
{
    checkTabLeavesTheEditor<QPlainTextEdit>();
}

TEST(VTEditorTabNavigationTest, TabLeavesARichTextEditor)
{
    checkTabLeavesTheEditor<QTextEdit>();
}

} // namespace
