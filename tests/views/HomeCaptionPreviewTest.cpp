// The caption preview card: which lines it draws for each display choice, the
// accent bar, the status inside and under it, and its motion.
#include "foundation/L10n.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/HomeCaptionPreview.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// Every case gets the same status text, so each one can check that the status stays under the
// card.
HomeCaptionPreviewContent content(const QString& source, const QString& translation, const QString& display)
{
    HomeCaptionPreviewContent c;
    c.source = source;
    c.translation = translation;
    c.status = QStringLiteral("正在听…");
    c.display = display;
    return c;
}

// The display choice decides which lines show, even when that leaves none. For example, "source"
// with only a translation shows no line and no empty-state line, yet keeps the accent bar. The
// source line is 16 px in the primary colour only for "source", and 12 px in the secondary colour
// for every other choice, unknown ones included. Only content with neither text shows the
// empty-state line and hides the bar.
TEST(HomeCaptionPreviewTest, LinesPerDisplayChoice)
{
    const QString src = QStringLiteral("Good morning.");
    const QString tr = QStringLiteral("早上好。");
    const struct {
        const char* name;
        HomeCaptionPreviewContent content;
        bool translationLine, sourceLine, emptyLine, bar;
        int sourcePixels;
    } cases[] = {
        {"both", content(src, tr, QStringLiteral("both")), true, true, false, true, 12},
        {"translation only", content(src, tr, QStringLiteral("translation")), true, false, false, true, 12},
        {"source only", content(src, tr, QStringLiteral("source")), false, true, false, true, 16},
        {"source with only a translation", content({}, tr, QStringLiteral("source")), false, false, false, true, 16},
        {"translation with only a source", content(src, {}, QStringLiteral("translation")), false, false, false, true, 12},
        {"an unknown display is both", content(src, tr, QStringLiteral("sideways")), true, true, false, true, 12},
        {"nothing to show", content({}, {}, QStringLiteral("both")), false, false, true, false, 12},
    };
    for (const auto& c : cases) {
        HomeCaptionPreview preview;
        preview.setContent(c.content);
        EXPECT_EQ(!preview.translationLine()->isHidden(), c.translationLine) << c.name;
        EXPECT_EQ(!preview.sourceLine()->isHidden(), c.sourceLine) << c.name;
        EXPECT_EQ(!preview.emptyStateLine()->isHidden(), c.emptyLine) << c.name;
        EXPECT_EQ(preview.accentBarShown(), c.bar) << c.name;
        EXPECT_EQ(preview.sourceLine()->font().pixelSize(), c.sourcePixels) << c.name;
        // Colours are compared by address, so the line must hold the very shared colour object,
        // not an equal copy.
        EXPECT_EQ(&preview.sourceLine()->colour(),
                  c.sourcePixels == 16 ? &VTColor::textPrimary() : &VTColor::textSecondary())
            << c.name;
        // The status always stays under the card.
        EXPECT_EQ(preview.statusLine()->text(), QStringLiteral("正在听…")) << c.name;
    }
}

// Under the card, an example replaces the status with the example label in the secondary colour
// whether or not it warns. Otherwise the status shows there, in the warning colour only when
// warning is set. Inside, the empty-state line always carries the status, warning-coloured on a
// warning, and is hidden once a source is present.
TEST(HomeCaptionPreviewTest, StatusLinesOfExamplesAndWarnings)
{
    const struct {
        bool isExample, warning;
        bool empty;
        QString under;
        const VTDynamicColor* underColour;
        const VTDynamicColor* insideColour;
    } cases[] = {
        {true, true, false, QStringLiteral("字幕预览 · 示例"), &VTColor::textSecondary(), &VTColor::warning()},
        {true, true, true, QStringLiteral("字幕预览 · 示例"), &VTColor::textSecondary(), &VTColor::warning()},
        {false, true, true, QStringLiteral("没有声音"), &VTColor::warning(), &VTColor::warning()},
        {false, false, true, QStringLiteral("没有声音"), &VTColor::textSecondary(), &VTColor::textSecondary()},
    };
    for (const auto& c : cases) {
        HomeCaptionPreview preview;
        HomeCaptionPreviewContent content;
        if (!c.empty)
            content.source = QStringLiteral("Let's review the next steps together.");
        content.status = QStringLiteral("没有声音");
        content.isExample = c.isExample;
        content.warning = c.warning;
        preview.setContent(content);
        EXPECT_EQ(preview.statusLine()->text(), c.under);
        EXPECT_EQ(&preview.statusLine()->colour(), c.underColour);
        EXPECT_EQ(&preview.emptyStateLine()->colour(), c.insideColour);
        EXPECT_EQ(preview.emptyStateLine()->isHidden(), !c.empty);
        EXPECT_EQ(preview.emptyStateLine()->text(), QStringLiteral("没有声音"));
    }
}

// Even with the whole preview forced to light, the card itself reports dark. At a 640 px wide
// preview the card stays at most 400 px wide.
TEST(HomeCaptionPreviewTest, TheCardIsDarkAndBounded)
{
    HomeCaptionPreview preview;
    VTAppearance::force(&preview, VTAppearanceMode::Light);
    EXPECT_EQ(VTAppearance::of(preview.card()), VTAppearanceMode::Dark);
    EXPECT_EQ(preview.card()->maximumWidth(), HomeCaptionPreview::maximumCardWidth);
    EXPECT_EQ(preview.statusLine()->objectName(), QStringLiteral("vt-preview-listening-status"));
    preview.resize(640, 200);
    preview.show();
    EXPECT_LE(preview.card()->width(), 400);
    EXPECT_EQ(preview.textAreaHeight(), HomeCaptionPreview::regularTextHeight);
    EXPECT_EQ(preview.cornerRadius(), HomeCaptionPreview::islandRadius);

    // Black shows through the text area too, below the last line, in a
    // light window.
    preview.setContent(content({}, QStringLiteral("早上好。"), QStringLiteral("both")));
    // Samples the grabbed card at its horizontal middle, 24 px above its bottom edge, below the
    // single short line. Lightness under 40 (out of 255) means near black, not the light window
    // behind.
    const QImage drawn = preview.card()->grab().toImage();
    const QColor inside = drawn.pixelColor(drawn.width() / 2, drawn.height() - 24);
    EXPECT_LT(inside.lightness(), 40) << qPrintable(inside.name());
}

// Both the visible scroll bar and a positive range are checked, so a bar that shows with nothing
// to scroll, or hidden content, fails either way.
TEST(HomeCaptionPreviewTest, TheTextAreaScrollsOnlyWhenTheLinesDoNotFit)
{
    const QString longer = QStringLiteral("我们一起确认接下来的安排。").repeated(8);
    const struct {
        const char* name;
        bool compact;
        QString translation;
        bool scrolls;
    } cases[] = {
        {"compact, one short line each", true, QStringLiteral("我们一起确认接下来的安排。"), false},
        {"regular, one short line each", false, QStringLiteral("我们一起确认接下来的安排。"), false},
        {"compact, a long translation", true, longer, true},
    };
    for (const auto& c : cases) {
        HomeCaptionPreview preview;
        // With motion reduced, the text area takes its final height at once, so the scroll range
        // is measured against the settled size.
        preview.setReduceMotion(true);
        HomeCaptionPreviewContent shown = content(QStringLiteral("Let's review the next steps together."),
                                                  c.translation, QStringLiteral("both"));
        shown.compact = c.compact;
        preview.setContent(shown);
        preview.resize(480, 240);
        preview.show();
        // Lets the layout run after show() so the scroll bar state is current when read.
        QCoreApplication::processEvents();
        auto* scroll = preview.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolls) << c.name;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls) << c.name;
    }
}

// The first setContent gives the starting state. Switching to compact and desktop is the change
// that should animate: from the regular text height and island radius to the compact height and
// desktop radius.
TEST(HomeCaptionPreviewTest, HeightAndCornersEaseOutUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        HomeCaptionPreview preview;
        preview.setReduceMotion(reduce);
        preview.setContent({}); // where the card starts: nothing moves
        EXPECT_NE(preview.heightAnimation()->state(), QAbstractAnimation::Running);
        HomeCaptionPreviewContent c;
        c.compact = true;
        c.desktop = true;
        preview.setContent(c);
        QVariantAnimation* height = preview.heightAnimation();
        QVariantAnimation* radius = preview.radiusAnimation();
        if (reduce) {
            EXPECT_NE(height->state(), QAbstractAnimation::Running);
            EXPECT_NE(radius->state(), QAbstractAnimation::Running);
            EXPECT_EQ(preview.textAreaHeight(), HomeCaptionPreview::compactTextHeight);
            EXPECT_EQ(preview.cornerRadius(), HomeCaptionPreview::desktopRadius);
            continue;
        }
        ASSERT_EQ(height->state(), QAbstractAnimation::Running);
        EXPECT_EQ(height->duration(), 220);
        EXPECT_EQ(height->easingCurve().type(), QEasingCurve::OutCubic);
        EXPECT_EQ(preview.textAreaHeight(), HomeCaptionPreview::regularTextHeight);
        // Halfway through the 220 ms, the eased height must lie strictly between the two end
        // heights.
        height->setCurrentTime(110);
        EXPECT_LT(preview.textAreaHeight(), HomeCaptionPreview::regularTextHeight);
        EXPECT_GT(preview.textAreaHeight(), HomeCaptionPreview::compactTextHeight);
        height->setCurrentTime(220);
        // Advancing the radius animation to 220 ms must land exactly on the desktop radius, just
        // as the height lands on the compact height.
        radius->setCurrentTime(220);
        EXPECT_EQ(preview.textAreaHeight(), HomeCaptionPreview::compactTextHeight);
        EXPECT_EQ(preview.cornerRadius(), HomeCaptionPreview::desktopRadius);
        // Only a change moves anything: the same content again starts nothing.
        preview.setContent(c);
        EXPECT_NE(height->state(), QAbstractAnimation::Running);
    }
}

} // namespace
