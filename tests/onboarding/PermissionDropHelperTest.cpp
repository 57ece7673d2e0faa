// The hint panel: one at a time, its clock, its size and place, its close
// button, and the command card's drag.
#include "foundation/ui/VTButton.h"
#include "onboarding/CommandDragCard.h"
#include "onboarding/DropHintPanel.h"
#include "onboarding/DropHintView.h"
#include "onboarding/PermissionDropHelper.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts only top-level DropHintPanel widgets that are visible, so a hidden leftover panel does
// not count.
int visiblePanels()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<DropHintPanel*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

TEST(PermissionDropHelperTest, ASecondShowReplacesTheFirstAndRestartsTheClock)
{
    FakeClock clock;
    PermissionDropHelper hints(clock);
    // A hide with nothing shown has no effect and reports nothing showing.
    hints.hide(); // nothing shown: harmless
    EXPECT_FALSE(hints.isShowing());

    hints.show(QStringLiteral("系统音频录制"), QStringLiteral("first"));
    clock.advance(100);
    hints.show(QStringLiteral("输入监控"), QStringLiteral("second"), QStringLiteral("vantorel --toggle"));
    QApplication::processEvents();
    // The second show replaces the first panel rather than adding one.
    EXPECT_EQ(visiblePanels(), 1);
    EXPECT_EQ(hints.listName(), QStringLiteral("输入监控"));

    // The 300 s clock restarts at the latest show: 299 s in it still shows, and at 300 s it hides.
    clock.advance(299); // 399 s after the first, 299 s after the second
    EXPECT_TRUE(hints.isShowing());
    clock.advance(1);
    EXPECT_FALSE(hints.isShowing());
    // Lets the hide take effect on screen before the panels are counted.
    QApplication::processEvents();
    EXPECT_EQ(visiblePanels(), 0);
    hints.hide();
    EXPECT_FALSE(hints.isShowing());
}

TEST(PermissionDropHelperTest, TheCloseButtonHidesAndAnOldTimerFindsNothing)
{
    FakeClock clock;
    PermissionDropHelper hints(clock);
    hints.show(QStringLiteral("输入监控"));
    QTest::mouseClick(hints.panel()->view()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(hints.isShowing());
    // Closing clears panel() to nullptr, not only the visibility.
    EXPECT_EQ(hints.panel(), nullptr);

    // The second show comes 250 s after the first. Sixty seconds later the first panel's 300 s are
    // over, but only 60 of the second's, and the stale timer must not hide it.
    clock.advance(250);
    hints.show(QStringLiteral("系统音频录制"));
    clock.advance(60); // the first panel's 300 s have passed
    EXPECT_TRUE(hints.isShowing());
    EXPECT_EQ(hints.panel()->view()->closeButton()->accessibleName(), QStringLiteral("关闭"));
}

TEST(PermissionDropHelperTest, ThePanelIsAtLeast420By96AndSitsCentred40AboveTheBottom)
{
    FakeClock clock;
    PermissionDropHelper hints(clock);
    hints.show(QStringLiteral("语音识别"));
    // Shown with only a list name, the panel has its minimum size.
    const QSize bare = hints.panel()->size();
    EXPECT_GE(bare.width(), DropHintPanel::minimumWidth);
    EXPECT_GE(bare.height(), DropHintPanel::minimumHeight);
    // Adding a message and a command must make the panel taller.
    hints.show(QStringLiteral("输入监控"), QStringLiteral("这个桌面不允许应用监听按键。"), QStringLiteral("vantorel --toggle"));
    EXPECT_GT(hints.panel()->height(), bare.height()) << "grows with what it says";

    struct Case {
        QSize size;
        QRect available;
        QPoint expected;
    };
    // x is the area's left plus half the free width; y is the area's bottom less 40 less the panel
    // height. For the first row, (1280 - 456) / 2 = 412 and 720 - 40 - 120 = 560.
    const Case cases[] = {
        {{456, 120}, {0, 0, 1280, 720}, {412, 560}},
        {{456, 120}, {0, 32, 1920, 1016}, {732, 888}}, // a top bar above
        {{500, 96}, {1512, 0, 1920, 1040}, {1512 + 710, 904}}, // a second screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(PermissionDropHelper::placement(c.size, c.available), c.expected);
}

// Fields are copied out because the mime data is deleted as soon as the starter returns.
struct RecordedDrag {
    QStringList formats;
    QString text;
    Qt::DropActions actions;
};

TEST(PermissionDropHelperTest, TheCommandCardDragsItsTextOncePerPressAfterMoreThan4Pixels)
{
    CommandDragCard card(QStringLiteral("vantorel --toggle"));
    card.resize(440, 52);
    card.show();
    std::vector<RecordedDrag> drags;
    // The starter takes ownership of the mime data and records its formats, text and actions
    // before it is freed.
    card.setDragStarter([&](QMimeData* data, Qt::DropActions actions) {
        std::unique_ptr<QMimeData> owned(data);
        drags.push_back({data->formats(), data->text(), actions});
    });
    // The command text is selectable, so the drag is started from a grip point away from the text.
    EXPECT_TRUE(card.commandLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    const QPoint grip(card.width() - 16, card.height() / 2); // outside the selectable text
    // The first two moves are exactly 4 px from the press point, which is not over the threshold.
    QTest::mousePress(&card, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&card, grip + QPoint(4, 0));
    QTest::mouseMove(&card, grip + QPoint(0, -4));
    EXPECT_TRUE(drags.empty()) << "4 px is not a drag";
    // Offset (-4, -3) is 5 px away, the first move past 4 px, so it starts the single drag.
    QTest::mouseMove(&card, grip + QPoint(-4, -3)); // 5 px
    ASSERT_EQ(drags.size(), 1u);
    QTest::mouseMove(&card, grip + QPoint(-30, -3));
    QTest::mouseMove(&card, grip + QPoint(-60, 0));
    // Further moves during the same press start no second drag.
    EXPECT_EQ(drags.size(), 1u) << "one drag per press";
    QTest::mouseRelease(&card, Qt::LeftButton, {}, grip + QPoint(-60, 0));

    EXPECT_EQ(drags[0].formats, QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(drags[0].text, QStringLiteral("vantorel --toggle"));
    EXPECT_EQ(drags[0].actions, Qt::DropActions(Qt::CopyAction));

    // A new press resets the state, and an 8 px move starts a second drag.
    QTest::mousePress(&card, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&card, grip + QPoint(0, 8));
    EXPECT_EQ(drags.size(), 2u) << "a new press may drag again";
    QTest::mouseRelease(&card, Qt::LeftButton, {}, grip + QPoint(0, 8));
}

} // namespace
