// The main window's frame: which page shows, how the sidebar picks pages, and
// the sizes the columns keep.
#include "MainWindowTestSupport.h"
#include "foundation/ui/MainPageTitle.h"
#include "foundation/ui/VTFocusRing.h"
#include "mainwindow/glossary/GlossaryPage.h"
#include "mainwindow/settings/SettingsPane.h"
#include "mainwindow/sidebar/SidebarNavigation.h"
#include "mainwindow/sidebar/SidebarRow.h"
#include "views/KeyboardPage.h"

#include <QAccessible>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using mainwindow_test::OpenWindow;

// Gathers the sections of the selected rows in sidebar order; a sidebar in step with the session
// yields exactly one entry, and an empty list means nothing is highlighted.
QList<MainSection> highlightedRows(SidebarNavigation& navigation)
{
    QList<MainSection> selected;
    for (SidebarRow* row : navigation.rows()) {
        if (row->isSelected())
            selected.append(row->section());
    }
    return selected;
}

TEST(MainWindowViewTest, IsTheWindowNamedMainAtItsFirstSizeOnTheCaptionsPage)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    EXPECT_EQ(open.window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(open.window->windowTitle(), QStringLiteral("Vantorel"));
    // The window opens at 960 by 620, above its 780 by 520 minimum.
    EXPECT_EQ(open.window->size(), QSize(960, 620));
    EXPECT_EQ(open.view().pageTitle()->text(), QStringLiteral("字幕"));
    EXPECT_EQ(open.view().page()->objectName(), QStringLiteral("vt-page-main-captions"));
    EXPECT_EQ(highlightedRows(*open.view().navigation()), QList<MainSection>{MainSection::captions});

    // Closing hides the window; it is the same window the next time.
    open.window->close();
    EXPECT_FALSE(open.window->isVisible());
    EXPECT_EQ(open.window->objectName(), QStringLiteral("main"));
}

// The view follows the session's section with no click involved: writing it through the state
// alone changes the title, the highlighted row and the page.
TEST(MainWindowViewTest, WritingTheSessionsSectionTurnsTheWindowToThatPage)
{
    OpenWindow open;
    open.state().setMainSection(MainSection::history);
    ASSERT_EQ(open.view().page()->objectName(), QStringLiteral("vt-page-main-history"));

    open.state().setMainSection(MainSection::settings);
    EXPECT_EQ(open.view().pageTitle()->text(), QStringLiteral("设置"));
    EXPECT_EQ(highlightedRows(*open.view().navigation()), QList<MainSection>{MainSection::settings});
    EXPECT_EQ(open.view().page()->objectName(), QStringLiteral("vt-page-main-settings"));
    // The page is a KeyboardPage wrapper; qobject_cast on its content checks which widget it
    // holds.
    EXPECT_NE(qobject_cast<SettingsPane*>(open.view().page()->content()), nullptr);

    open.state().setMainSection(MainSection::glossary);
    EXPECT_NE(qobject_cast<GlossaryPage*>(open.view().page()->content()), nullptr);
}

// Leaving a page and coming back builds a fresh one, so no page is cached between visits.
TEST(MainWindowViewTest, EveryVisitBuildsANewPage)
{
    OpenWindow open;
    open.state().setMainSection(MainSection::languages);
    const QPointer<KeyboardPage> first = open.view().page();
    open.state().setMainSection(MainSection::help);
    open.state().setMainSection(MainSection::languages);
    // The old page goes through deferred deletion, so the posted deletes must run before the
    // QPointer can read null.
    mainwindow_test::flushDeletions();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(open.view().page(), nullptr);
    EXPECT_EQ(open.view().page()->objectName(), QStringLiteral("vt-page-main-languages"));
    EXPECT_TRUE(open.view().page()->isVisible());
}

// A new UI language retitles the sidebar and the page title, and replaces the shown page so it
// takes the new texts; only the languages page is kept.
TEST(MainWindowViewTest, AChangeOfUiLanguageRetitlesTheSidebarAndRebuildsThePageButTheLanguagesPage)
{
    OpenWindow open;
    open.state().setMainSection(MainSection::settings);
    const QPointer<KeyboardPage> settings = open.view().page();
    open.state().setUiLanguage(QStringLiteral("en"));
    // The language change is handled through queued events, so they are processed before the
    // posted deletions are flushed.
    QCoreApplication::processEvents();
    mainwindow_test::flushDeletions();
    EXPECT_EQ(open.view().pageTitle()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(open.view().navigation()->row(MainSection::captions)->text(), QStringLiteral("Captions"));
    EXPECT_TRUE(settings.isNull()) << "the page keeps the texts it was built with";
    EXPECT_EQ(open.view().page()->objectName(), QStringLiteral("vt-page-main-settings"));

    // The languages page redraws itself and keeps its restart offer: it stays.
    open.state().setMainSection(MainSection::languages);
    const QPointer<KeyboardPage> languages = open.view().page();
    open.state().setUiLanguage(QStringLiteral("zh-Hans"));
    QCoreApplication::processEvents();
    mainwindow_test::flushDeletions();
    // The same object still shows: the languages page was neither replaced nor deleted.
    EXPECT_EQ(open.view().page(), languages.data());
    EXPECT_EQ(open.view().pageTitle()->text(), QStringLiteral("语言"));
    EXPECT_EQ(open.view().navigation()->row(MainSection::settings)->text(), QStringLiteral("设置"));
}

// With no selection the captions page is shown, but the sidebar highlights nothing; clearing a
// selection must unhighlight the row chosen before.
TEST(MainWindowViewTest, WithoutASelectionTheCaptionsPageShowsAndNoRowIsHighlighted)
{
    EXPECT_EQ(MainWindowView::shownSection(std::nullopt), MainSection::captions);
    EXPECT_EQ(MainWindowView::shownSection(MainSection::help), MainSection::help);
    SidebarNavigation navigation;
    navigation.setSelection(MainSection::help);
    navigation.setSelection(std::nullopt);
    EXPECT_TRUE(highlightedRows(navigation).isEmpty());
}

// A mouse click picks the page through the session but leaves the keyboard focus where it was, and
// the clicked row does not become the focused row.
TEST(MainWindowViewTest, AClickPicksAPageWithoutTakingTheFocus)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    SidebarNavigation& navigation = *open.view().navigation();
    QWidget* focusBefore = QApplication::focusWidget();
    QTest::mouseClick(navigation.row(MainSection::glossary), Qt::LeftButton);
    EXPECT_EQ(open.state().mainSection(), MainSection::glossary);
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    EXPECT_NE(navigation.focused(), MainSection::glossary);
}

// The ring shows only for keyboard focus: none at opening, one after a Tab-reason focus, none once
// a click happens.
TEST(MainWindowViewTest, AClickTakesTheRingAwayAndTabFindsTheSelectedRow)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    const auto ringOn = [](QWidget* w) { return VTFocusRing::of(w) && VTFocusRing::of(w)->isShowing(); };
    for (QWidget* w : open.window->findChildren<QWidget*>())
        EXPECT_FALSE(ringOn(w)) << "the window opens without a ring: " << qPrintable(w->objectName());

    SidebarNavigation& navigation = *open.view().navigation();
    SidebarRow* captions = navigation.row(MainSection::captions);
    navigation.row(MainSection::history)->setFocus(Qt::TabFocusReason);
    captions->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(ringOn(captions));
    QTest::mouseClick(navigation.row(MainSection::glossary), Qt::LeftButton);
    // The click moved the selection to glossary, yet captions keeps the focus and only loses its
    // ring.
    EXPECT_TRUE(captions->hasFocus());
    EXPECT_FALSE(ringOn(captions));

    // The list is one stop for Tab: the selected row.
    QTest::keyClick(captions, Qt::Key_Tab);
    EXPECT_EQ(navigation.focused(), MainSection::glossary);
    EXPECT_TRUE(ringOn(navigation.row(MainSection::glossary)));

    // After a click the arrow keys start from the page it picked.
    QTest::mouseClick(navigation.row(MainSection::captions), Qt::LeftButton);
    ASSERT_EQ(navigation.focused(), MainSection::glossary);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(open.state().mainSection(), MainSection::history);
    EXPECT_EQ(navigation.focused(), MainSection::history);
    EXPECT_TRUE(ringOn(navigation.row(MainSection::history)));
}

// Focus on languages while captions is selected: Down starts at languages and gives settings, and
// the selection and focus move together.
TEST(MainWindowViewTest, ArrowKeysOnAFocusedRowMoveSelectionAndFocusTogether)
{
    OpenWindow open;
    ASSERT_TRUE(open.active);
    SidebarNavigation& navigation = *open.view().navigation();
    open.state().setMainSection(MainSection::captions);
    // The focus sits on another row than the selection: the move starts there.
    navigation.row(MainSection::languages)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(open.state().mainSection(), MainSection::settings);
    EXPECT_EQ(navigation.focused(), MainSection::settings);
    // Two more presses go to help and then stay there, since the step stops at the last row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(open.state().mainSection(), MainSection::help);
    // Left is no sidebar move: both the page and the focus stay on help.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(open.state().mainSection(), MainSection::help);
    EXPECT_EQ(navigation.focused(), MainSection::help);
}

// The tooltip names what the next click will do, so it changes text when the sidebar hides and the
// state becomes DetailOnly.
TEST(MainWindowViewTest, TheToggleHidesAndShowsTheSidebarAndSaysWhichItWillDo)
{
    OpenWindow open;
    MainWindowView& view = open.view();
    EXPECT_EQ(view.sidebarToggle()->toolTip(), QStringLiteral("隐藏边栏"));
    QTest::mouseClick(view.sidebarToggle(), Qt::LeftButton);
    EXPECT_FALSE(view.sidebar()->isVisible());
    EXPECT_EQ(view.sidebarVisibility(), VTSidebarVisibility::DetailOnly);
    EXPECT_EQ(view.sidebarToggle()->toolTip(), QStringLiteral("显示边栏"));
    QTest::mouseClick(view.sidebarToggle(), Qt::LeftButton);
    EXPECT_TRUE(view.sidebar()->isVisible());
    EXPECT_EQ(view.sidebarToggle()->objectName(), QStringLiteral("vt-sidebar-toggle"));
}

// At 780 and 1800 wide the sidebar stays within 190 to 260; at the 960 first width it is exactly
// 210. The detail column never falls below its minimum and the content never grows past its
// maximum.
TEST(MainWindowViewTest, ColumnsKeepTheirLimitsAndWideContentStaysCentred)
{
    OpenWindow open;
    MainWindow& window = *open.window;
    MainWindowView& view = open.view();
    EXPECT_EQ(window.minimumSize(), QSize(780, 520));

    struct Case {
        int width;
        int sidebarMin;
        int sidebarMax;
    };
    for (const Case c : {Case{780, 190, 260}, Case{960, 210, 210}, Case{1800, 190, 260}}) {
        window.resize(c.width, 700);
        QApplication::processEvents();
        EXPECT_GE(view.sidebar()->width(), c.sidebarMin) << c.width;
        EXPECT_LE(view.sidebar()->width(), c.sidebarMax) << c.width;
        EXPECT_GE(view.detail()->width(), MainWindowView::detailMinimumWidth) << c.width;
        EXPECT_LE(view.content()->width(), MainWindowView::contentMaximumWidth) << c.width;
    }
    // On a wide window the page is 704 wide in the middle of the detail column.
    const QRect content = view.content()->geometry();
    EXPECT_EQ(content.width(), MainWindowView::contentMaximumWidth);
    EXPECT_NEAR(content.center().x(), view.detail()->rect().center().x(), 1);

    // A resize below the minimum size is refused, so the window stays at least 780 by 520.
    window.resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(window.width(), 780);
    EXPECT_GE(window.height(), 520);
}

// Builds a plain window with buttons before and after a page made by vtKeyboardPage, whose object
// name gets the vt-page- prefix.
TEST(MainWindowViewTest, APageIsOneGroupWhoseControlsFollowEachOtherInTheTabChain)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"));
    layout->addWidget(before);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    auto* first = new QPushButton(QStringLiteral("first"));
    auto* second = new QPushButton(QStringLiteral("second"));
    inner->addWidget(first);
    inner->addWidget(second);
    KeyboardPage* page = vtKeyboardPage(content, QStringLiteral("main-test"));
    layout->addWidget(page);
    auto* after = new QPushButton(QStringLiteral("after"));
    layout->addWidget(after);
    ASSERT_TRUE(design_test::activate(&window));
    EXPECT_EQ(page->objectName(), QStringLiteral("vt-page-main-test"));

    // Something moves a control out of the page's run; showing the page again gathers it.
    QWidget::setTabOrder(first, after);
    page->hide();
    page->show();
    EXPECT_EQ(first->nextInFocusChain(), second);

    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());

    // The page reads to accessibility as one Grouping element that holds its controls.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(page);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_GT(group->childCount(), 0);
}

} // namespace
