/*
 * Tests a titled row of segments, one per option, where choosing a segment sets the picker's
 * selection to that option's value. The PickerPlaced fixture puts a 320 by 32 picker at 10,10 on a
 * shown design_test Backdrop. Each test then checks segment geometry, or grabs the backdrop and
 * compares sampled pixels with resolved colour tokens, or drives the picker with the mouse, the
 * keyboard or accessibility queries. Expected colours are composited with over and compared with
 * colourNear from the support header.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTSegmentedPicker.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace design_test;

namespace {

// Each option pairs a display label with a value; selection() is compared to the value wrapped in
// a QVariant.
const QList<VTSegmentedPicker::Option> sizes{{QStringLiteral("Small"), QStringLiteral("small")},
                                             {QStringLiteral("Medium"), QStringLiteral("medium")},
                                             {QStringLiteral("Large"), QStringLiteral("large")}};

struct PickerPlaced {
    // The 340 by 60 backdrop holds the 320-wide picker with 10 pixels of margin on each side.
    explicit PickerPlaced(VTAppearanceMode mode) : mode(mode), backdrop(mode, {340, 60})
    {
        // Parented to the backdrop, which owns and deletes it.
        picker = new VTSegmentedPicker(QStringLiteral("Caption size"), sizes, &backdrop);
        picker->setGeometry(10, 10, 320, 32);
        backdrop.show();
    }
    QImage image() { return grab(&backdrop); }
    // Inside segment i, left of its centred text, at mid height.
    QPointF fillPoint(int i) const { return segmentRect(i).topLeft() + QPointF(3, 16); }
    // An x offset of 0 lands on the segment's left edge, where a selected segment's border is
    // expected.
    QPointF borderPoint(int i) const { return segmentRect(i).topLeft() + QPointF(0, 16); }
    QRectF segmentRect(int i) const
    {
        // Segment geometry is relative to the picker; moving it by the picker's position gives
        // backdrop coordinates, which the grabbed image uses. For example, a segment at 2,2 in the
        // picker lands at 12,12.
        return QRectF(picker->segments().at(i)->geometry()).translated(picker->pos());
    }

    VTAppearanceMode mode;
    Backdrop backdrop;
    VTSegmentedPicker* picker;
};

TEST(VTSegmentedPickerTest, SegmentsShareTheRowInsideThePlate)
{
    PickerPlaced p(VTAppearanceMode::Light);
    const auto segments = p.picker->segments();
    ASSERT_EQ(segments.size(), 3);
    // Segments sit 2 pixels in from the plate on the left and top, and are 28 high inside the
    // 32-high picker.
    EXPECT_EQ(segments[0]->geometry().left(), 2);
    EXPECT_EQ(segments[0]->geometry().top(), 2);
    EXPECT_EQ(segments[0]->height(), 28);
    // right() is the last pixel inside, so the next segment starts at right() + 1 plus a gap of 2.
    EXPECT_EQ(segments[1]->geometry().left(), segments[0]->geometry().right() + 1 + 2);
    // The last segment ends 2 pixels inside the 320-wide plate: its last pixel is 320 - 2 - 1 =
    // 317.
    EXPECT_EQ(segments[2]->geometry().right(), 320 - 2 - 1);
    // Widths may differ by one pixel when the free width does not divide evenly among the
    // segments.
    EXPECT_LE(qAbs(segments[0]->width() - segments[2]->width()), 1);
    EXPECT_EQ(segments[0]->focusRingRadius(), 5);
}

TEST(VTSegmentedPickerTest, ShortTitlesStillGetTheMinimumFramePlusPadding)
{
    // Each segment: a text frame at least 28 wide, 6 padding either side.
    VTSegmentedPicker picker(QStringLiteral("Speed"), {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}});
    // A 28-wide frame plus 6 on each side gives 40 wide; the height is 28.
    EXPECT_EQ(picker.segments().at(0)->sizeHint(), QSize(28 + 2 * 6, 28));
    // Two 40-wide segments, one 2-pixel gap and a 2-pixel inset on each side give 80 + 2 + 4 = 86
    // wide; the height is 28 + 4 = 32.
    EXPECT_EQ(picker.sizeHint(), QSize(2 * 40 + 2 + 2 * 2, 28 + 2 * 2));
    // The minimum width equals the preferred width, so the picker is not expected to shrink below
    // its segments.
    EXPECT_EQ(picker.minimumSizeHint().width(), picker.sizeHint().width());
}

TEST(VTSegmentedPickerTest, OnlyTheSelectedSegmentIsFilledAndBordered)
{
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        SCOPED_TRACE(VTAppearance::name(mode).toStdString());
        PickerPlaced p(mode);
        p.picker->setSelection(QStringLiteral("medium"));
        const QImage image = p.image();
        const QColor raised = VTColor::surfaceRaised().resolve(mode);
        // The expected selected fill is the selected token composited with over onto the raised
        // plate colour.
        const QColor selectedFill = over(VTColor::surfaceSelected().resolve(mode), raised);
        const QColor border = VTColor::textPrimary().resolve(mode);
        EXPECT_TRUE(colourNear(pixel(image, p.fillPoint(1)), selectedFill));
        EXPECT_TRUE(colourNear(pixel(image, p.borderPoint(1)), border, 6));
        // Unselected segments show the plate colour both inside and on their edge, so they have
        // neither a fill nor a border.
        for (const int i : {0, 2}) {
            EXPECT_TRUE(colourNear(pixel(image, p.fillPoint(i)), raised));
            EXPECT_TRUE(colourNear(pixel(image, p.borderPoint(i)), raised));
        }
        // The plate around the segments.
        EXPECT_TRUE(colourNear(pixel(image, QPointF(160 + 10, 10 + 1)), raised));
    }
}

TEST(VTSegmentedPickerTest, ClickingASegmentSelectsItsValue)
{
    PickerPlaced p(VTAppearanceMode::Light);
    p.picker->setSelection(QStringLiteral("small"));
    // The spy is created after setSelection, so only the click is counted.
    QSignalSpy changed(p.picker, &VTSegmentedPicker::selectionChanged);
    QTest::mouseClick(p.picker->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(p.picker->selection(), QVariant(QStringLiteral("large")));
    EXPECT_EQ(p.picker->selectedIndex(), 2);
    ASSERT_EQ(changed.count(), 1);
    const QImage image = p.image();
    EXPECT_TRUE(colourNear(pixel(image, p.borderPoint(2)), VTColor::textPrimary().resolve(p.mode), 6));
    EXPECT_TRUE(colourNear(pixel(image, p.borderPoint(0)), VTColor::surfaceRaised().resolve(p.mode)));
}

TEST(VTSegmentedPickerTest, AValueNoOptionHasSelectsNothingAndStillWorks)
{
    PickerPlaced p(VTAppearanceMode::Dark);
    // "huge" matches no option's value.
    p.picker->setSelection(QStringLiteral("huge"));
    EXPECT_EQ(p.picker->selectedIndex(), -1);
    const QImage image = p.image();
    // None of the segments has a border, so none is drawn as selected.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(colourNear(pixel(image, p.borderPoint(i)), VTColor::surfaceRaised().resolve(p.mode)));
    // A click still selects after an unknown value was set.
    QTest::mouseClick(p.picker->segments().at(0), Qt::LeftButton);
    EXPECT_EQ(p.picker->selectedIndex(), 0);
}

TEST(VTSegmentedPickerTest, DisabledPickerDimsToThreeQuartersAndIgnoresClicks)
{
    PickerPlaced p(VTAppearanceMode::Light);
    p.picker->setSelection(QStringLiteral("small"));
    p.picker->setEnabled(false);
    const QImage image = p.image();
    const QColor base = VTColor::surfaceBase().resolve(p.mode);
    // When disabled, the plate is expected at 0.75 opacity over the backdrop's base colour.
    const QColor plate = over(VTColor::surfaceRaised().resolve(p.mode), base, 0.75);
    EXPECT_TRUE(colourNear(pixel(image, QPointF(170, 11)), plate));
    // The control dims as one layer: segments keep their colours on the plate.
    EXPECT_TRUE(colourNear(pixel(image, p.fillPoint(2)), plate));
    // The selected fill is first composited onto the plate, then that result at 0.75 over the
    // base, which is the one-layer dimming.
    const QColor selected = over(over(VTColor::surfaceSelected().resolve(p.mode), VTColor::surfaceRaised().resolve(p.mode)), base, 0.75);
    EXPECT_TRUE(colourNear(pixel(image, p.fillPoint(0)), selected));
    // A click on segment 1 while disabled leaves segment 0 selected.
    QTest::mouseClick(p.picker->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(p.picker->selectedIndex(), 0);
}

TEST(VTSegmentedPickerTest, KeyboardReachesAndChoosesSegments)
{
    PickerPlaced p(VTAppearanceMode::Light);
    // The window must be active, or focus changes and key events would not reach the segments.
    ASSERT_TRUE(activate(&p.backdrop));
    p.picker->segments().at(0)->setFocus(Qt::TabFocusReason);
    // Tab moves from segment 0 to segment 1, so each segment is its own stop in the focus chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.picker->segments().at(1));
    // Space on the focused segment selects its option.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(p.picker->selection(), QVariant(QStringLiteral("medium")));
}

TEST(VTSegmentedPickerTest, AccessibleAsATitledGroupOfSegments)
{
    PickerPlaced p(VTAppearanceMode::Light);
    p.picker->setSelection(QStringLiteral("large"));
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(p.picker);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Caption size"));
    ASSERT_EQ(group->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = group->child(i);
        ASSERT_NE(segment, nullptr);
        // Each segment is a radio button named by the picker's title and its label.
        EXPECT_EQ(segment->role(), QAccessible::RadioButton);
        // For example, segment 0 is named "Caption size, Small".
        EXPECT_EQ(segment->text(QAccessible::Name), QStringLiteral("Caption size, ") + sizes[i].first);
        // Only segment 2, the one for "large", is both selected and checked.
        EXPECT_EQ(segment->state().selected, i == 2);
        EXPECT_EQ(segment->state().checked, i == 2);
        // indexOfChild must map each child back to its position.
        EXPECT_EQ(group->indexOfChild(segment), i);
    }
}

} // namespace
