/*
 * Checks that VTCaptionLineHeight::measure splits a target line pitch into the font's default line
 * height plus extra spacing that is never below zero. It also checks that vtCaptionLineHeight,
 * applied to a QTextDocument, lays out successive blocks that distance apart.
 */
#include "foundation/ui/VTCaptionLineHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(VTCaptionLineHeightTest, SpacingMakesUpTheDifferenceAndIsNeverNegative)
{
    const VTCaptionLineHeight roomy = VTCaptionLineHeight::measure(16, 40);
    EXPECT_GT(roomy.defaultLineHeight, 0);
    // The spacing is the target minus the default height, so the two add up to exactly 40.
    EXPECT_DOUBLE_EQ(roomy.lineSpacing, 40 - roomy.defaultLineHeight);
    EXPECT_DOUBLE_EQ(roomy.minimumHeight, 40);

    const VTCaptionLineHeight tight = VTCaptionLineHeight::measure(16, 4);
    // A 4 px target is below the default height, so the spacing is clamped to 0 while
    // minimumHeight still reports the 4 asked for.
    EXPECT_DOUBLE_EQ(tight.lineSpacing, 0);
    EXPECT_DOUBLE_EQ(tight.minimumHeight, 4);
}

TEST(VTCaptionLineHeightTest, DocumentLinesKeepTheGivenPitch)
{
    for (const qreal pitch : {30.0, 44.0}) {
        QTextDocument document;
        document.setPlainText(QStringLiteral("first line\nsecond line\nthird line"));
        vtCaptionLineHeight(document, 16, pitch);
        document.setTextWidth(400);
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const qreal top1 = layout->blockBoundingRect(document.findBlockByNumber(1)).top();
        const qreal top2 = layout->blockBoundingRect(document.findBlockByNumber(2)).top();
        // Layout positions may round, so the distance between block tops is allowed 1 px either
        // way.
        EXPECT_NEAR(top2 - top1, pitch, 1.0) << pitch;
    }
}

} // namespace
