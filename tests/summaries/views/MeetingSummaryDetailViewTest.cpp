/*
 * Tests the meeting summary detail view and the text helpers behind it. The helpers cover source
 * times, owner/deadline meta lines and per-status looks. Each view is built from a transcript
 * file, an optional document, a canRetry flag and a retry callback, then shown through Shown,
 * which lays it out and deletes it. The tests check the header, the status row and retry button,
 * the order of sections and items, source chips whose unfolded state is keyed by source ID across
 * items and document updates, the chip grid, date-row stacking, and that service text and markup
 * in the file name are shown literally.
 */
#include "summaries/views/MeetingSummaryDetailView.h"
#include "foundation/ui/VTButton.h"
#include "summaries/views/PlainTextLabel.h"
#include "summaries/views/SourceChip.h"
#include "summaries/views/SourceRefsView.h"
#include "summaries/views/SummaryDateRow.h"
#include "summaries/views/SummaryDetailText.h"
#include "summaries/views/SummaryItemView.h"
#include "summaries/views/UnavailableNotice.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Status = MeetingSummaryStatus;

// The title comes from the file name without its directory or .md suffix, as the empty-state test
// expects.
TranscriptFile record()
{
    return TranscriptFile(QStringLiteral("/tmp/records/2026-03-01 Weekly sync.md"),
                          QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
}

// Content stays empty, so every section list is empty unless a test fills it.
MeetingSummaryDocument documentWith(Status status)
{
    MeetingSummaryDocument d;
    d.recordID = QStringLiteral("5b1c7f7e-0000-4000-8000-000000000001");
    d.status = status;
    return d;
}

SummaryBlock block(const QString& id, const QString& text, QList<SummarySourceRef> refs = {})
{
    return SummaryBlock{id, text, std::move(refs)};
}

// Shows the view in a top-level window of the given width and lays it out.
struct Shown {
    // The fixed 700-pixel height and processEvents let layout finish before tests read positions
    // and visibility.
    explicit Shown(MeetingSummaryDetailView* view, int width = 640)
        : view(view)
    {
        view->resize(width, 700);
        view->show();
        QApplication::processEvents();
    }
    // Owns the view; it is deleted when Shown leaves scope, including at the end of each loop
    // iteration.
    ~Shown() { delete view; }
    MeetingSummaryDetailView* view;
};

// Chips report folded or unfolded state through their accessible Value text.
QString accessibleValue(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value);
}

// sourceTime clamps negative input to zero and lets hours pass 24 or two digits: 3725 s is
// 01:02:05 and 360000 s is 100:00:00. metaLine joins owner and deadline with " · ", gives either
// one alone, and gives nullopt when both are absent. Active and finalizing share one look, and
// only failed and interrupted warn and offer retry.
TEST(SummaryDetailTextTest, SourceTimesMetaLinesAndStatusLooks)
{
    const struct {
        qint64 seconds;
        const char* text;
    } times[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"},
                 {90000, "25:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& t : times)
        EXPECT_EQ(SummaryDetailText::sourceTime(t.seconds), QString::fromLatin1(t.text)) << t.seconds;

    const QString owner = QStringLiteral("张伟");
    const QString deadline = QStringLiteral("下周五");
    EXPECT_EQ(SummaryDetailText::metaLine(owner, deadline), QStringLiteral("张伟 · 下周五"));
    EXPECT_EQ(SummaryDetailText::metaLine(std::nullopt, deadline), deadline);
    EXPECT_EQ(SummaryDetailText::metaLine(owner, std::nullopt), owner);
    EXPECT_FALSE(SummaryDetailText::metaLine(std::nullopt, std::nullopt));

    const struct {
        Status status;
        const char* text;
        bool warning;
        bool retry;
    } looks[] = {{Status::active, "正在整理会议要点…", false, false},
                 {Status::finalizing, "正在整理会议要点…", false, false},
                 {Status::finished, "会议总结", false, false},
                 {Status::failed, "总结暂时不可用", true, true},
                 {Status::interrupted, "总结已中断", true, true}};
    for (const auto& l : looks) {
        const auto look = SummaryDetailText::statusLook(l.status);
        EXPECT_EQ(look.textKey, QString::fromUtf8(l.text));
        EXPECT_EQ(look.warning, l.warning);
        EXPECT_EQ(SummaryDetailText::offersRetry(l.status), l.retry);
    }
}

TEST(MeetingSummaryDetailViewTest, WithoutDocumentShowsHeaderAndEmptyStateOnly)
{
    // canRetry is true, yet with no document there is no status row at all.
    Shown shown(new MeetingSummaryDetailView(record(), std::nullopt, true, [] {}));
    MeetingSummaryDetailView* view = shown.view;
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("2026-03-01 Weekly sync"));
    EXPECT_FALSE(view->dateLabel()->text().isEmpty());
    EXPECT_TRUE(view->openButton()->isVisible());
    EXPECT_FALSE(view->statusRow()->isVisible());
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_EQ(view->emptyState()->title(), QStringLiteral("尚未生成总结"));
    EXPECT_EQ(view->emptyState()->description(), QStringLiteral("原始会议记录仍可正常打开。"));
    EXPECT_TRUE(view->sectionTitles().isEmpty());
}

// The retry button is visible only for failed and interrupted. canRetry sets whether it is
// enabled, a click calls the callback only while enabled, and setCanRetry updates the existing
// button.
TEST(MeetingSummaryDetailViewTest, RetryFollowsStatusAndCanRetry)
{
    const struct {
        Status status;
        bool canRetry;
        bool retryVisible;
        bool retryEnabled;
    } cases[] = {{Status::failed, false, true, false},   {Status::failed, true, true, true},
                 {Status::interrupted, true, true, true}, {Status::finished, true, false, true},
                 {Status::active, true, false, true}};
    for (const auto& c : cases) {
        int retries = 0;
        // `retries` is captured by reference. The view, and with it the callback, is deleted at
        // the end of this iteration before `retries` goes out of scope.
        Shown shown(new MeetingSummaryDetailView(record(), documentWith(c.status), c.canRetry, [&] { ++retries; }));
        VTButton* retry = shown.view->retryButton();
        EXPECT_TRUE(shown.view->statusRow()->isVisible());
        EXPECT_EQ(shown.view->statusLabel()->text(), SummaryDetailText::statusLook(c.status).textKey);
        EXPECT_EQ(retry->isVisible(), c.retryVisible) << rawValue(c.status).toStdString();
        if (!c.retryVisible)
            continue;
        EXPECT_EQ(retry->isEnabled(), c.retryEnabled);
        // The mouse click goes through the real widget, so a disabled button must leave the count
        // at 0.
        QTest::mouseClick(retry, Qt::LeftButton);
        EXPECT_EQ(retries, c.retryEnabled ? 1 : 0);
        shown.view->setCanRetry(!c.canRetry);
        EXPECT_EQ(retry->isEnabled(), !c.canRetry);
    }
}

// Only non-empty lists become sections, in the order overview, action items, open questions.
// items() lists items in the same order: o1, a1, a2, a3, q1.
TEST(MeetingSummaryDetailViewTest, SectionsBulletsIndentsAndMetaLines)
{
    MeetingSummaryDocument d = documentWith(Status::finished);
    const SummarySourceRef ref{QStringLiteral("s1"), 3725};
    d.content.overview = {block(QStringLiteral("o1"), QStringLiteral("Overview text"), {ref})};
    d.content.openQuestions = {block(QStringLiteral("q1"), QStringLiteral("Question"), {ref})};
    d.content.actionItems = {
        SummaryActionItem{QStringLiteral("a1"), QStringLiteral("Deadline only"), std::nullopt, QStringLiteral("周五"), {ref}},
        SummaryActionItem{QStringLiteral("a2"), QStringLiteral("Both"), QStringLiteral("李雷"), QStringLiteral("明天"), {}},
        SummaryActionItem{QStringLiteral("a3"), QStringLiteral("Neither"), std::nullopt, std::nullopt, {}}};
    Shown shown(new MeetingSummaryDetailView(record(), d, false, [] {}));
    MeetingSummaryDetailView* view = shown.view;
    EXPECT_EQ(view->sectionTitles(), (QStringList{QStringLiteral("概览"), QStringLiteral("待办事项"), QStringLiteral("未决问题")}));
    const QList<SummaryItemView*> items = view->items();
    ASSERT_EQ(items.size(), 5);
    // The overview: no bullet, chips not indented.
    EXPECT_FALSE(items[0]->hasBullet());
    EXPECT_EQ(items[0]->sourcesIndent(), 0);
    // Action items: bullet, meta line only with a value, chips indented.
    EXPECT_TRUE(items[1]->hasBullet());
    ASSERT_NE(items[1]->metaLabel(), nullptr);
    EXPECT_EQ(items[1]->metaLabel()->text(), QStringLiteral("周五"));
    EXPECT_EQ(items[1]->sourcesIndent(), SummaryItemView::indent);
    EXPECT_EQ(items[2]->metaLabel()->text(), QStringLiteral("李雷 · 明天"));
    // a3 has neither owner nor deadline nor references, so it gets no meta label and no sources
    // view.
    EXPECT_EQ(items[3]->metaLabel(), nullptr);
    EXPECT_EQ(items[3]->sources(), nullptr);
    // Other sections: bullet and indented chips.
    EXPECT_TRUE(items[4]->hasBullet());
    EXPECT_EQ(items[4]->sourcesIndent(), SummaryItemView::indent);
    // Both chips are mapped into view coordinates, so their x offset is exactly the indent between
    // the two item kinds.
    const int overviewChipX = items[0]->sources()->chips().first()->mapTo(view, QPoint()).x();
    const int questionChipX = items[4]->sources()->chips().first()->mapTo(view, QPoint()).x();
    EXPECT_EQ(questionChipX - overviewChipX, SummaryItemView::indent);
    // The chip text is a fixed prefix followed by sourceTime(3725).
    EXPECT_EQ(items[0]->sources()->chips().first()->text(), QStringLiteral("来源 01:02:05"));
}

TEST(MeetingSummaryDetailViewTest, AllListsEmptyShowsHeaderOnly)
{
    // A finished document whose lists are all empty shows the status row but neither sections nor
    // the empty state.
    Shown shown(new MeetingSummaryDetailView(record(), documentWith(Status::finished), false, [] {}));
    EXPECT_TRUE(shown.view->sectionTitles().isEmpty());
    EXPECT_EQ(shown.view->emptyState(), nullptr);
    EXPECT_TRUE(shown.view->statusRow()->isVisible());
}

TEST(MeetingSummaryDetailViewTest, OneSegmentUnderTwoItemsUnfoldsUnderBothAndNewDocumentKeepsIt)
{
    MeetingSummaryDocument d = documentWith(Status::finished);
    const SummarySourceRef shared{QStringLiteral("s1"), 360000};
    const SummarySourceRef missing{QStringLiteral("gone"), 5};
    d.sourceIndex.insert(QStringLiteral("s1"), SummarySourceSegment{QStringLiteral("s1"), 360000, QStringLiteral("<b>segment</b>")});
    d.content.decisions = {block(QStringLiteral("d1"), QStringLiteral("First"), {shared, missing})};
    d.content.personalItems = {block(QStringLiteral("p1"), QStringLiteral("Second"), {shared})};
    Shown shown(new MeetingSummaryDetailView(record(), d, false, [] {}));
    MeetingSummaryDetailView* view = shown.view;
    // Chips appear in item and reference order: d1's s1, d1's gone, p1's s1. The two s1 chips
    // share one source ID.
    const QList<SourceChip*> chips = view->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("来源 100:00:00"));
    for (SourceChip* chip : chips)
        EXPECT_EQ(accessibleValue(chip), QStringLiteral("已收起"));

    // Clicking the s1 chip under p1 unfolds s1 under d1 too, since state is kept per source ID and
    // not per chip.
    QTest::mouseClick(chips[2], Qt::LeftButton); // the second item's chip
    EXPECT_EQ(view->expandedSourceIDs(), QSet<QString>{QStringLiteral("s1")});
    EXPECT_EQ(accessibleValue(chips[0]), QStringLiteral("已展开"));
    EXPECT_EQ(accessibleValue(chips[2]), QStringLiteral("已展开"));
    EXPECT_EQ(accessibleValue(chips[1]), QStringLiteral("已收起"));
    const QList<SummaryItemView*> items = view->items();
    // The segment text is unfolded as stored, markup included.
    EXPECT_EQ(items[0]->sources()->unfoldedTexts(), QStringList{QStringLiteral("<b>segment</b>")});
    EXPECT_EQ(items[1]->sources()->unfoldedTexts(), QStringList{QStringLiteral("<b>segment</b>")});

    // A segment missing from the index unfolds to nothing.
    QTest::mouseClick(chips[1], Qt::LeftButton);
    EXPECT_EQ(accessibleValue(chips[1]), QStringLiteral("已展开"));
    EXPECT_EQ(items[0]->sources()->unfoldedTexts().size(), 1);

    // A new document for the same record keeps what is unfolded.
    MeetingSummaryDocument newer = d;
    newer.content.overview = {block(QStringLiteral("o1"), QStringLiteral("New overview"), {shared})};
    // setDocument keeps the expanded IDs. The new overview item, now first, cites s1 and so shows
    // it unfolded at once.
    view->setDocument(newer);
    EXPECT_EQ(view->expandedSourceIDs(), (QSet<QString>{QStringLiteral("s1"), QStringLiteral("gone")}));
    EXPECT_EQ(view->items().first()->sources()->unfoldedTexts(), QStringList{QStringLiteral("<b>segment</b>")});
    EXPECT_EQ(accessibleValue(view->chips().first()), QStringLiteral("已展开"));

    // Folding again under either item folds both.
    QTest::mouseClick(view->chips().first(), Qt::LeftButton);
    EXPECT_FALSE(view->expandedSourceIDs().contains(QStringLiteral("s1")));
    EXPECT_TRUE(view->items()[1]->sources()->unfoldedTexts().isEmpty());
}

TEST(MeetingSummaryDetailViewTest, ChipsFillColumnsOfAtLeast112Pixels)
{
    MeetingSummaryDocument d = documentWith(Status::finished);
    QList<SummarySourceRef> refs;
    for (int i = 0; i < 6; ++i)
        refs.append({QStringLiteral("s%1").arg(i), i * 60});
    d.content.decisions = {block(QStringLiteral("d1"), QStringLiteral("Many sources"), refs)};
    // The 420-pixel width leaves room for several columns but fewer than six chips, forcing a
    // second row.
    Shown shown(new MeetingSummaryDetailView(record(), d, false, [] {}), 420);
    const QList<SourceChip*> chips = shown.view->chips();
    ASSERT_EQ(chips.size(), 6);
    QWidget* grid = chips.first()->parentWidget();
    // Columns are at least 112 pixels wide with 6-pixel gaps. For example, a 360-pixel grid gives
    // (360 + 6) / 118 = 3 columns. qMax keeps at least one column.
    const int columns = qMax(1, (grid->width() + 6) / (112 + 6));
    EXPECT_GE(columns, 2);
    // Row by row: the first chip of the next row starts the second row.
    EXPECT_EQ(chips[columns]->y(), chips[0]->y() + chips[0]->height() + 6);
    EXPECT_EQ(chips[columns]->x(), chips[0]->x());
    EXPECT_GE(chips[1]->x() - chips[0]->x(), 112);
}

TEST(MeetingSummaryDetailViewTest, NarrowPaneStacksTheDateAboveTheOpenAction)
{
    Shown shown(new MeetingSummaryDetailView(record(), std::nullopt, false, [] {}), 640);
    MeetingSummaryDetailView* view = shown.view;
    EXPECT_FALSE(view->dateRow()->isStacked());
    // Centres are compared at half resolution, so a one-pixel offset between the two widgets can
    // still count as the same row.
    EXPECT_EQ(view->openButton()->geometry().center().y() / 2, view->dateLabel()->geometry().center().y() / 2);
    // At 120 pixels the date and button no longer fit side by side. processEvents applies the new
    // layout before it is read.
    view->resize(120, 700);
    QApplication::processEvents();
    EXPECT_TRUE(view->dateRow()->isStacked());
    EXPECT_GE(view->openButton()->y(), view->dateLabel()->geometry().bottom());
    EXPECT_EQ(view->openButton()->x(), view->dateLabel()->x());
}

TEST(MeetingSummaryDetailViewTest, MarkupFromTheServiceIsShownLiterally)
{
    MeetingSummaryDocument d = documentWith(Status::finished);
    d.content.overview = {block(QStringLiteral("o1"), QStringLiteral("<b>x</b>"))};
    // Markup arrives in the text, the owner and the file name. Each label must stay plain text
    // with no link interaction.
    d.content.actionItems = {SummaryActionItem{QStringLiteral("a1"), QStringLiteral("<a href=\"https://example.com\">y</a>"),
                                               QStringLiteral("<i>owner</i>"), std::nullopt, {}}};
    // No date is given; the title comes from the file name alone.
    Shown shown(new MeetingSummaryDetailView(TranscriptFile(QStringLiteral("/tmp/<b>t<i>.md"), {}), d, false, [] {}));
    const QList<SummaryItemView*> items = shown.view->items();
    ASSERT_EQ(items.size(), 2);
    for (const PlainTextLabel* label :
         {items[0]->textLabel(), items[1]->textLabel(), items[1]->metaLabel(), shown.view->titleLabel()}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        EXPECT_FALSE(label->openExternalLinks());
    }
    EXPECT_EQ(items[0]->textLabel()->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(shown.view->titleLabel()->text(), QStringLiteral("<b>t<i>"));
    // Drawn as plain text, the label is as wide as the tags themselves.
    const QFontMetrics metrics(items[0]->textLabel()->font());
    EXPECT_GE(items[0]->textLabel()->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("<b>x</b>")));
}

} // namespace
