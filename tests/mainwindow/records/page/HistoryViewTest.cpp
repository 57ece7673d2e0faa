/*
 * Widget tests of the records page driven through FakeRecordsSessionLink and a records folder
 * under a temporary home. Each test writes its records and then calls open(), which builds the
 * page with services that record reveals and can replace the trash step. open() then reloads the
 * model and settles pending events. The tests drive the page with mouse, key and focus events and
 * with search text. Assertions read the model's selection, the previewed transcript, the dialogs
 * the page keeps for inspection (confirmation and error alert) and the retries the session link
 * records. The folder and trash must be set before open(), because open() reads them when it
 * builds the services.
 */
#include "mainwindow/records/page/HistoryView.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/DesignTestSupport.h"
#include "mainwindow/records/page/TranscriptList.h"
#include "mainwindow/records/page/TranscriptListSelectionAppearance.h"
#include "mainwindow/records/page/TranscriptRow.h"
#include "mainwindow/records/page/TranscriptTrashButton.h"
#include "summaries/views/MeetingSummaryDetailView.h"
#include "summaries/views/UnavailableNotice.h"
#include "summaries/store/MeetingRecordError.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include "../FakeRecordsSessionLink.h"
#include "../RecordFolder.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects what the page asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every file URL the page opens through QDesktopServices is sent to open() instead of the
    // desktop; the destructor removes the handler, so later code opens files normally again.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// The menu is flattened to its texts with "-" for each separator, so a whole menu can be compared
// in one expectation.
QStringList textsOf(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

class HistoryViewTest : public TempHomeTest {
protected:
    // This member initializer can use tempHome because the base class, and so tempHome, is built
    // before this member.
    QString folder = tempHome.home() + QStringLiteral("/records");
    // Tests set retryAllowed and writing on it, read retries back, and emit its signals by hand so
    // the page reads them again.
    FakeRecordsSessionLink session;
    std::unique_ptr<HistoryView> page;
    // Each path the page asks to reveal is appended here instead of going to a file manager.
    QStringList revealed;
    // A test that needs a different trash step assigns it here before calling open().
    MeetingSummaryStore::TrashItem trash;

    // newest first: d, c, b, a
    void writeRecords()
    {
        RecordFolder::write(folder, QStringLiteral("a.md"), "alpha", 40);
        RecordFolder::write(folder, QStringLiteral("b.md"), "bravo", 30);
        RecordFolder::write(folder, QStringLiteral("c.md"), "charlie", 20);
        RecordFolder::write(folder, QStringLiteral("d.md"), "delta", 10);
    }
    // Rows, the selection and the previewed transcript are all keyed by full paths, so short names
    // are joined to the folder first.
    QString path(const char* name) const { return folder + QLatin1Char('/') + QString::fromLatin1(name); }

    void open()
    {
        // The folder is created even when no records are written, so the empty-folder test has a
        // real folder to list.
        QDir().mkpath(folder);
        HistoryView::Services services;
        services.recordsFolder = folder;
        services.model.uiLanguage = [] { return QStringLiteral("zh-Hans"); };
        services.model.trashItem = trash;
        services.reveal = [this](const QString& p, QObject*) { revealed.append(p); };
        page = std::make_unique<HistoryView>(&session, services);
        page->resize(900, 600);
        // The window is activated so that focus, hover and key events reach the page as they would
        // for a real user.
        ASSERT_TRUE(design_test::activate(page.get()));
        // The reload is awaited so that rows and the first preview exist before the test starts
        // clicking.
        runTask(page->model().reload());
        QApplication::processEvents();
    }

    TranscriptRow* row(const char* name) const { return page->list()->rowOf(path(name)); }

    void click(const char* name, Qt::KeyboardModifiers modifiers = {})
    {
        TranscriptRow* r = row(name);
        // The press lands 20 px from the row's left edge at half its height, a point inside the
        // row.
        QTest::mouseClick(r, Qt::LeftButton, modifiers, QPoint(20, r->height() / 2));
    }

    void hover(TranscriptRow* r, bool inside)
    {
        if (inside) {
            // The enter event is sent straight to the row with its local, window and global
            // positions, so the row's hover state changes without the real cursor moving.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), r->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(r, &enter);
        } else {
            // A plain Leave event ends the hover again.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(r, &leave);
        }
    }

    // This returns a set of full paths in the same form as the model's selection, so the two
    // compare directly.
    QSet<QString> paths(std::initializer_list<const char*> names) const
    {
        QSet<QString> result;
        for (const char* n : names)
            result.insert(path(n));
        return result;
    }
};

TEST_F(HistoryViewTest, EmptyFolderShowsItsPathAndKeepsTheControls)
{
    open();
    // With no records the page shows the empty notice, which names the folder, while the search
    // field and the open-folder button stay usable.
    EXPECT_EQ(page->currentContent(), page->emptyNotice());
    EXPECT_EQ(page->emptyNotice()->title(), QStringLiteral("还没有会议记录"));
    EXPECT_EQ(page->emptyNotice()->description(), QStringLiteral("停止字幕时会自动保存到「%1」。").arg(folder));
    EXPECT_TRUE(page->searchField()->isVisible());
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("搜索标题或内容"));
    EXPECT_EQ(page->searchField()->accessibleName(), QStringLiteral("搜索标题或内容"));
    EXPECT_LE(page->searchField()->maximumWidth(), 320);
    // With nothing selected, the delete-selected button is off.
    EXPECT_FALSE(page->deleteSelectedButton()->isEnabled());
    EXPECT_TRUE(page->openFolderButton()->isEnabled());
}

TEST_F(HistoryViewTest, OpeningPreviewsTheNewestAndANoMatchSearchClosesThePreview)
{
    writeRecords();
    open();
    // open() selects and previews the newest record, d.
    EXPECT_EQ(page->model().selection(), paths({"d.md"}));
    ASSERT_NE(page->preview(), nullptr);
    EXPECT_EQ(page->preview()->transcript().path, path("d.md"));
    EXPECT_TRUE(page->deleteSelectedButton()->isEnabled());
    EXPECT_EQ(page->list()->objectName(), QStringLiteral("vt-transcript-list"));
    EXPECT_EQ(page->list()->accessibleName(), QStringLiteral("记录列表"));
    EXPECT_EQ(row("b.md")->objectName(), QStringLiteral("vt-transcript-row-") + TranscriptFile(path("b.md"), {}).accessibilityID());
    EXPECT_EQ(row("b.md")->accessibleName(), QStringLiteral("b"));

    // A record without summary still gets the preview: the detail view's empty state.
    ASSERT_NE(page->preview()->emptyState(), nullptr);

    // A search that matches nothing empties the selection and drops the preview, so preview()
    // returns null.
    page->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(page->currentContent(), page->noMatchNotice());
    EXPECT_EQ(page->noMatchNotice()->title(), QStringLiteral("没有找到“zzz”"));
    EXPECT_TRUE(page->model().selection().isEmpty());
    EXPECT_EQ(page->preview(), nullptr);
    EXPECT_FALSE(page->deleteSelectedButton()->isEnabled());

    // Clearing the search shows all four rows again but does not bring back the selection it
    // emptied.
    page->searchField()->clear();
    EXPECT_EQ(page->list()->count(), 4);
    EXPECT_TRUE(page->model().selection().isEmpty());

    // A search that hides the previewed record moves the preview to a shown one.
    click("d.md");
    // Ctrl-clicking b adds it to d, so b is previewed; the "delta" search then hides b, which
    // leaves d both selected and previewed.
    click("b.md", Qt::ControlModifier);
    EXPECT_EQ(page->preview()->transcript().path, path("b.md"));
    page->searchField()->setText(QStringLiteral("delta"));
    EXPECT_EQ(page->model().selection(), paths({"d.md"}));
    EXPECT_EQ(page->preview()->transcript().path, path("d.md"));
}

TEST_F(HistoryViewTest, ClicksChooseTheSelectionAndThePreview)
{
    writeRecords();
    open();
    click("c.md");
    EXPECT_EQ(page->model().selection(), paths({"c.md"}));
    EXPECT_EQ(page->preview()->transcript().path, path("c.md"));
    EXPECT_TRUE(row("c.md")->isSelected());
    EXPECT_FALSE(row("d.md")->isSelected());
    // Ctrl-clicking a adds it, so a is previewed; Ctrl-clicking a again removes it, and the
    // preview returns to c, the remaining selection.
    click("a.md", Qt::ControlModifier);
    EXPECT_EQ(page->preview()->transcript().path, path("a.md"));
    click("a.md", Qt::ControlModifier);
    EXPECT_EQ(page->preview()->transcript().path, path("c.md"));
    click("d.md");
    // A Shift-click from d down to a selects all four rows; the added rows are c, b and a, and c
    // is first in list order.
    click("a.md", Qt::ShiftModifier);
    EXPECT_EQ(page->model().selection(), paths({"a.md", "b.md", "c.md", "d.md"}));
    EXPECT_EQ(page->preview()->transcript().path, path("c.md")); // the highest added row, not the clicked one
    click("b.md");
    // A Shift-click from b up to d adds c and d, and d comes first in list order.
    click("d.md", Qt::ShiftModifier);
    EXPECT_EQ(page->preview()->transcript().path, path("d.md")); // the highest added row
}

TEST_F(HistoryViewTest, ContextMenuFollowsItsTargetsAndConfirmationNamesTheCount)
{
    writeRecords();
    open();
    click("d.md");
    click("c.md", Qt::ControlModifier);
    click("a.md", Qt::ControlModifier);

    // c is part of the three-record selection, so the menu targets all three and offers only
    // removal.
    std::unique_ptr<QMenu> several(page->contextMenuFor(path("c.md")));
    EXPECT_EQ(textsOf(several.get()), QStringList{QStringLiteral("删除")});
    // Triggering removal opens a confirmation that the page keeps, so the test can read it and
    // then reject it.
    several->actions().first()->trigger();
    ASSERT_NE(page->confirmation(), nullptr);
    EXPECT_EQ(page->confirmation()->windowTitle(), QStringLiteral("Vantorel")) << "the product, not the program file";
    EXPECT_EQ(page->confirmation()->text(), QStringLiteral("删除所选的 3 条会议记录？"));
    EXPECT_EQ(page->confirmation()->informativeText(), QStringLiteral("删除后会移到回收站，可以恢复。"));
    QStringList buttons;
    for (QAbstractButton* b : page->confirmation()->buttons())
        buttons.append(b->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("删除")) && buttons.contains(QStringLiteral("取消")));
    // Listed in list order, whatever order they were clicked in.
    QStringList pending;
    for (const TranscriptFile& f : page->pendingDeletions())
        pending.append(f.fileName());
    EXPECT_EQ(pending, (QStringList{QStringLiteral("d.md"), QStringLiteral("c.md"), QStringLiteral("a.md")}));
    // Rejecting the confirmation deletes nothing, so the later confirmed deletion still finds all
    // four files.
    page->confirmation()->reject();

    // b is not selected, so the menu acts on b alone and offers every entry; the second action is
    // the reveal.
    std::unique_ptr<QMenu> one(page->contextMenuFor(path("b.md")));
    EXPECT_EQ(textsOf(one.get()), (QStringList{QStringLiteral("打开"), QStringLiteral("在文件管理器中显示"),
                                              QStringLiteral("重命名…"), QStringLiteral("-"), QStringLiteral("删除")}));
    one->actions()[1]->trigger();
    EXPECT_EQ(revealed, QStringList{path("b.md")});
    // An empty path, as for a click outside every row, gives an empty menu.
    std::unique_ptr<QMenu> none(page->contextMenuFor(QString()));
    EXPECT_TRUE(none->isEmpty());

    // Confirming moves the three to the Trash and reloads the page.
    page->askDeletion(page->model().selectedFiles());
    QPushButton* remove = nullptr;
    for (QAbstractButton* b : page->confirmation()->buttons()) {
        if (b->text() == QStringLiteral("删除"))
            remove = qobject_cast<QPushButton*>(b);
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    // After the reload only b is left, and it becomes the selection.
    ASSERT_TRUE(waitUntil([&] { return page->model().selection() == paths({"b.md"}); }));
    EXPECT_EQ(page->model().files().size(), 1);
    EXPECT_EQ(page->list()->count(), 1);
    // The default trash step removed a.md from the folder.
    EXPECT_FALSE(QFileInfo::exists(path("a.md")));
}

TEST_F(HistoryViewTest, TrashButtonAsksForItsRowAndLeavesTheFocusAlone)
{
    writeRecords();
    open();
    click("d.md");
    TranscriptRow* target = row("b.md");
    // b is not selected when its trash button is read.
    TranscriptTrashButton* trash = target->trashButton();
    EXPECT_FALSE(trash->isRevealed());
    // With NoFocus, clicking the trash button never takes focus away from the list or the search
    // field.
    EXPECT_EQ(trash->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(trash->toolTip(), QStringLiteral("删除"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(trash)->text(QAccessible::Name), QStringLiteral("删除"));
    const QPoint buttonInRow = trash->geometry().center();

    // Hidden: a click at its place selects the row and asks nothing.
    QTest::mouseClick(target, Qt::LeftButton, {}, buttonInRow);
    EXPECT_EQ(page->model().selection(), paths({"b.md"}));
    EXPECT_EQ(page->confirmation(), nullptr);

    // The same hover, click and cancel steps run twice, first with the list focused and then with
    // the search field focused.
    for (QWidget* focused : {static_cast<QWidget*>(page->list()), static_cast<QWidget*>(page->searchField())}) {
        // The window is activated again each round, since the previous round's dialog may have
        // taken activation.
        ASSERT_TRUE(design_test::activate(page.get()));
        focused->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        hover(row("c.md"), true);
        EXPECT_TRUE(row("c.md")->trashButton()->isRevealed());
        // The revealed button asks about its own row, c, even though b is the selected record.
        QTest::mouseClick(row("c.md")->trashButton(), Qt::LeftButton);
        ASSERT_NE(page->confirmation(), nullptr);
        EXPECT_EQ(page->confirmation()->text(), QStringLiteral("删除这条会议记录？"));
        ASSERT_EQ(page->pendingDeletions().size(), 1);
        EXPECT_EQ(page->pendingDeletions().first().path, path("c.md"));
        // The page keeps its focus where it was; the confirmation hands it back.
        EXPECT_EQ(page->focusWidget(), focused) << page->focusWidget()->metaObject()->className() << " for "
                                                << focused->metaObject()->className();
        page->confirmation()->reject();
        QApplication::processEvents();
        // After the rejection the focus is still on the widget that held it before the click.
        EXPECT_EQ(page->focusWidget(), focused);
        hover(row("c.md"), false);
        EXPECT_FALSE(row("c.md")->trashButton()->isRevealed());
    }
}

TEST_F(HistoryViewTest, DoubleClickAndReturnOpenTheSelectionInListOrderAndDeleteAsksForIt)
{
    writeRecords();
    open();
    // The catcher is installed after open(), so it sees only the opens these clicks and keys
    // cause.
    UrlCatcher catcher;
    click("a.md");
    click("d.md", Qt::ControlModifier);
    click("b.md", Qt::ControlModifier);
    // The files open in list order, d, b, a, though they were selected in the order a, d, b.
    const QList<QUrl> expected{QUrl::fromLocalFile(path("d.md")), QUrl::fromLocalFile(path("b.md")),
                               QUrl::fromLocalFile(path("a.md"))};
    // b is selected, so double-clicking it opens the whole selection.
    QTest::mouseDClick(row("b.md"), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(catcher.urls, expected);
    catcher.urls.clear();
    page->list()->setFocus();
    // Return on the focused list opens the same three records in the same order.
    QTest::keyClick(page->list(), Qt::Key_Return);
    EXPECT_EQ(catcher.urls, expected);
    // On an unselected row only that row opens.
    catcher.urls.clear();
    QTest::mouseDClick(row("c.md"), Qt::LeftButton, Qt::ControlModifier, QPoint(20, 10));
    EXPECT_FALSE(catcher.urls.isEmpty());

    click("a.md");
    click("c.md", Qt::ControlModifier);
    // Delete on the list asks about both selected records, a and c.
    QTest::keyClick(page->list(), Qt::Key_Delete);
    ASSERT_NE(page->confirmation(), nullptr);
    EXPECT_EQ(page->confirmation()->text(), QStringLiteral("删除所选的 2 条会议记录？"));
}

TEST_F(HistoryViewTest, TheOutlineFollowsTheListFocusOneTurnLater)
{
    writeRecords();
    open();
    VTFocusOutline* outline = page->listOutline();
    EXPECT_FALSE(outline->isActive());
    page->list()->setFocus();
    // The list reports focus changes on a later turn of the event loop, so the outline only
    // updates after events are processed.
    EXPECT_FALSE(outline->isActive()); // reported on the next turn
    QApplication::processEvents();
    EXPECT_TRUE(outline->isActive());
    EXPECT_EQ(outline->radius(), 6);
    page->searchField()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(outline->isActive());
}

TEST_F(HistoryViewTest, FocusReportsAreCoalescedAndStopWhenRetired)
{
    writeRecords();
    open();
    QList<bool> reports;
    // This bridge's reports are gathered in a local list, separate from the page's own outline.
    auto* bridge = new TranscriptListSelectionAppearance(page->list(), QStringLiteral("x"),
                                                         [&](bool focused) { reports.append(focused); });
    page->list()->setFocus();
    page->searchField()->setFocus();
    page->list()->setFocus();
    QApplication::processEvents();
    // Three focus moves within one turn produce a single report of the final state, focused.
    EXPECT_EQ(reports, QList<bool>{true});
    page->searchField()->setFocus();
    bridge->retire();
    QApplication::processEvents();
    // After retire() the pending loss of focus is not reported, so the list still holds only the
    // first report.
    EXPECT_EQ(reports, QList<bool>{true});
}

TEST_F(HistoryViewTest, RetryNeedsARetryableRecordAndTheSessionsYes)
{
    // f.md carries a failed summary and z.md a finished one; open() previews f.md.
    const MeetingSummaryDocument failed = RecordFolder::saveSidecar(
        RecordFolder::document(MeetingSummaryStatus::failed, true), RecordFolder::write(folder, QStringLiteral("f.md"), "f", 1));
    const MeetingSummaryDocument done = RecordFolder::saveSidecar(
        RecordFolder::document(MeetingSummaryStatus::finished, true), RecordFolder::write(folder, QStringLiteral("z.md"), "z", 9));
    open();
    ASSERT_NE(page->preview(), nullptr);
    EXPECT_EQ(page->preview()->transcript().path, path("f.md"));
    VTButton* retry = page->preview()->retryButton();
    EXPECT_TRUE(retry->isVisible());
    EXPECT_FALSE(retry->isEnabled()); // the session says no (captions run, busy record, no consent)

    // retryAllowed starts false; setting it and emitting summaryRetryChanged makes the page ask
    // the session again.
    session.retryAllowed = true;
    Q_EMIT session.summaryRetryChanged();
    EXPECT_TRUE(retry->isEnabled());
    QTest::mouseClick(retry, Qt::LeftButton);
    // The session link records each retry as the summary document together with the transcript
    // path.
    ASSERT_EQ(session.retries.size(), 1);
    EXPECT_EQ(session.retries.first().first.recordID, failed.recordID);
    EXPECT_EQ(session.retries.first().second, path("f.md"));

    session.retryAllowed = false;
    // busyChanged also makes the page check the retry again, so the button turns off.
    Q_EMIT session.busyChanged();
    EXPECT_FALSE(retry->isEnabled());

    // A finished summary offers no retry.
    session.retryAllowed = true;
    // z.md's finished summary is shown in the preview and gives no retry.
    click("z.md");
    EXPECT_EQ(page->preview()->transcript().path, path("z.md"));
    EXPECT_FALSE(page->preview()->retryButton()->isVisible());
    // done is kept only for the sidecar that saving it writes.
    Q_UNUSED(done);
}

TEST_F(HistoryViewTest, BusyRecordsCannotBeRenamedOrTrashed)
{
    writeRecords();
    // writing marks c.md as in use; busyChanged is emitted after open() so the page reads it
    // again.
    session.writing = path("c.md");
    open();
    Q_EMIT session.busyChanged();
    EXPECT_FALSE(row("c.md")->trashButton()->isEnabled());
    EXPECT_EQ(row("c.md")->trashButton()->toolTip(), QStringLiteral("这条记录正在使用中，稍后再试。"));
    EXPECT_TRUE(row("b.md")->trashButton()->isEnabled());
    std::unique_ptr<QMenu> menu(page->contextMenuFor(path("c.md")));
    const QList<QAction*> actions = menu->actions();
    // The menu for a single record has five entries: open, reveal, rename, a separator and remove.
    // For the busy record, rename and remove are off and open stays on.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[4]->isEnabled());
    EXPECT_EQ(actions[4]->toolTip(), QStringLiteral("这条记录正在使用中，稍后再试。"));
}

TEST_F(HistoryViewTest, AFailedTrashShowsTheErrorUntilDismissed)
{
    writeRecords();
    // This trash step throws for every path, so each deletion fails.
    trash = [](const QString& p) -> std::optional<QString> {
        throw MeetingRecordFileError(MeetingRecordFileError::Step::trash, p, QStringLiteral("refused"));
    };
    open();
    // The first round dismisses the alert with its button and the second with reject. Both must
    // clear the model's error, and the second round also shows that a new alert appears after the
    // first was dismissed.
    for (int round = 0; round < 2; ++round) {
        runTask(page->model().deleteRecords({TranscriptFile(path("b.md"), {})}));
        QApplication::processEvents();
        ASSERT_NE(page->errorAlert(), nullptr);
        EXPECT_TRUE(page->errorAlert()->isVisible());
        EXPECT_EQ(page->errorAlert()->text(), QStringLiteral("无法修改记录"));
        // The informative text lists the file name of each record that could not be deleted.
        EXPECT_EQ(page->errorAlert()->informativeText(), QStringLiteral("以下记录无法删除：\nb.md"));
        ASSERT_EQ(page->errorAlert()->buttons().size(), 1);
        EXPECT_EQ(page->errorAlert()->buttons().first()->text(), QStringLiteral("好"));
        if (round == 0)
            page->errorAlert()->buttons().first()->click();
        else
            page->errorAlert()->reject(); // Escape or closing the window
        QApplication::processEvents();
        EXPECT_EQ(page->model().operationError(), std::nullopt);
    }
}

} // namespace

#include "HistoryViewTest.moc"
