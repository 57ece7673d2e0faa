// The small views the settings and languages pages share: the model download
// bar and the accessible form of the segmented pickers.
#include "foundation/ui/DesignTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "views/ModelDownloadProgress.h"

#include <QAccessible>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The fraction is clamped to 0..1 and the percent is cut, not rounded: 0.999 gives 99, not 100.
// Both infinities and NaN give 0 for both values, so even positive infinity reads as 0%, not 100%.
TEST(SharedSmallViewsTest, DownloadPercentIsClampedAndCutNotRounded)
{
    struct Case {
        double progress;
        int percent;
        double fraction;
    };
    const Case cases[] = {
        {0.999, 99, 0.999},
        {1.5, 100, 1.0},
        {-0.2, 0, 0.0},
        {std::numeric_limits<double>::infinity(), 0, 0.0},
        {-std::numeric_limits<double>::infinity(), 0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0.0},
        {0.29, 28, 0.29}, // 0.29 * 100 is just below 29 in binary
        {0.42, 42, 0.42},
        {1.0, 100, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelDownloadProgress::percent(c.progress), c.percent) << c.progress;
        EXPECT_DOUBLE_EQ(ModelDownloadProgress::clamped(c.progress), c.fraction) << c.progress;
    }
}

// The bar is 6 high and 80 to 100 wide in a 200 by 40 backdrop; its fill is the clamped fraction
// times the bar width, so 1.5 fills all of it and NaN leaves it empty.
TEST(SharedSmallViewsTest, TheDownloadBarFillsItsShareAndReadsAsOneElement)
{
    design_test::Backdrop window(VTAppearanceMode::Light, {200, 40});
    auto* progress = new ModelDownloadProgress(0.42, &window);
    progress->adjustSize();
    window.show();
    QApplication::processEvents();
    const QRectF bar = progress->barRect();
    EXPECT_EQ(bar.height(), 6);
    EXPECT_GE(bar.width(), 80);
    EXPECT_LE(bar.width(), 100);
    EXPECT_NEAR(progress->fillWidth(), 0.42 * bar.width(), 0.01);
    progress->setProgress(1.5);
    EXPECT_NEAR(progress->fillWidth(), bar.width(), 0.01);
    progress->setProgress(std::nan(""));
    EXPECT_EQ(progress->fillWidth(), 0);

    progress->setProgress(0.42);
    // The bar is read as a single element with no children, whose name and value both carry the
    // cut percent.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(progress);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("下载中 42%"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("42%"));
    EXPECT_EQ(element->childCount(), 0);
}

// The third segment repeats the small value under another label, so a lookup by value can be
// checked to pick the first matching segment.
class PickerAccessibilityTest : public ::testing::Test {
protected:
    VTSegmentedPicker picker{QStringLiteral("字幕大小"),
                             {{QStringLiteral("小"), QStringLiteral("small")},
                              {QStringLiteral("中"), QStringLiteral("medium")},
                              {QStringLiteral("也是小"), QStringLiteral("small")}}};
    QAccessibleInterface* control() { return QAccessible::queryAccessibleInterface(&picker); }
};

// A selection with no matching segment leaves the accessible value empty; small gives the first
// label, not the repeated one.
TEST_F(PickerAccessibilityTest, TheValueIsTheFirstMatchingLabelOrEmpty)
{
    struct Case {
        QString selection;
        QString value;
    };
    for (const Case& c : {Case{QStringLiteral("none-of-them"), QString()},
                          Case{QStringLiteral("small"), QStringLiteral("小")},
                          Case{QStringLiteral("medium"), QStringLiteral("中")}}) {
        picker.setSelection(c.selection);
        EXPECT_EQ(control()->text(QAccessible::Value), c.value) << qPrintable(c.selection);
    }
    EXPECT_EQ(control()->text(QAccessible::Name), QStringLiteral("字幕大小"));
}

// Child 1 is the medium segment: a radio button named by the picker title and its label joined by
// a comma, checked while it is the selection, while the others are not.
TEST_F(PickerAccessibilityTest, SegmentsAreRadioButtonsNamedByTitleAndLabel)
{
    picker.setSelection(QStringLiteral("medium"));
    ASSERT_EQ(control()->childCount(), 3);
    QAccessibleInterface* segment = control()->child(1);
    EXPECT_EQ(segment->role(), QAccessible::RadioButton);
    EXPECT_EQ(segment->text(QAccessible::Name), QStringLiteral("字幕大小, 中"));
    EXPECT_TRUE(segment->state().checked);
    EXPECT_FALSE(control()->child(0)->state().checked);
}

// An accessible press selects the segment as a click would: the picker value, the drawn segments
// and one selectionChanged signal all follow.
TEST_F(PickerAccessibilityTest, PressingASegmentThroughAccessibilityMovesTheVisibleSelection)
{
    picker.setSelection(QStringLiteral("small"));
    QSignalSpy changes(&picker, &VTSegmentedPicker::selectionChanged);
    QAccessibleInterface* medium = control()->child(1);
    ASSERT_NE(medium->actionInterface(), nullptr);
    medium->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("medium")));
    EXPECT_TRUE(picker.segments().at(1)->isSelected());
    EXPECT_FALSE(picker.segments().at(0)->isSelected());
    EXPECT_EQ(changes.size(), 1);

    // A disabled picker ignores the press and keeps medium.
    picker.setEnabled(false);
    control()->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("medium")));
}

} // namespace
