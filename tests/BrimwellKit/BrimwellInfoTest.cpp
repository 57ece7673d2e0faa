// The info presenter: what its construction enables, its conversions, its
// text colours, and the equality of its labels.
#include "BrimwellKit/BrimwellInfo.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/InfoCompactView.h"
#include "BrimwellKit/InfoIconFlight.h"
#include "BrimwellKit/InfoLabelView.h"
#include "BrimwellKit/InfoView.h"
#include "BrimwellKit/NotchContentView.h"
#include "KitRig.h"
#include "support/ImageDifference.h"
#include "support/SteppedAnimationDriver.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Label = BrimwellInfo::Label;

using BrimwellInfoTest = KitRig;

TEST_F(BrimwellInfoTest, ConstructionTable)
{
    // The same label object is used as the expected compact leading label below, where == compares
    // identity, so it must be one instance and not a second construction.
    const Label icon = Label::systemImage("dialog-information");
    const Label leading = Label::systemImage("media-record");
    // The progress label holds its value through a shared pointer; 0.25 is only a starting value
    // for the table.
    const Label trailing = Label::progress(std::make_shared<ProgressValue>(0.25));
    // Expected results per case: the skip flag is true in each case without a leading label,
    // leading is disabled only when neither an icon nor a leading label is given, and trailing is
    // disabled whenever no trailing label is given.
    struct Case {
        const char* what;
        std::optional<Label> icon, leading, trailing;
        bool skip, leadingDisabled, trailingDisabled;
    } cases[] = {
        {"icon only", icon, {}, {}, true, false, true},
        {"nothing", {}, {}, {}, true, true, true},
        {"a leading label", icon, leading, {}, false, false, true},
        {"icon and trailing", icon, {}, trailing, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrimwellInfo info(c.icon, "标题", {}, c.leading, c.trailing, {}, BrimwellStyle::automatic(), services());
        EXPECT_EQ(info.shouldSkipHideWhenConverting(), c.skip);
        EXPECT_EQ(info.presenter().disableCompactLeading(), c.leadingDisabled);
        EXPECT_EQ(info.presenter().disableCompactTrailing(), c.trailingDisabled);
        // Without its own leading label the icon fills the compact leading slot; == is identity,
        // so this passes only for that same label, not an equal-looking copy.
        if (c.icon && !c.leading)
            EXPECT_TRUE(info.compactLeading() && *info.compactLeading() == *c.icon); // the icon itself, same id
    }
}

// With no icon and no side labels, compact has nothing to draw: it ends in Hidden without waiting
// on the clock and without building a panel.
TEST_F(BrimwellInfoTest, NothingToShowCompactHides)
{
    BrimwellInfo info({}, "标题", {}, {}, {}, {}, BrimwellStyle::automatic(), services());
    // StartedTask runs the coroutine up to its first suspension, so done() here means it never
    // waited on the fake clock.
    StartedTask<> call(info.compact(edp));
    EXPECT_TRUE(call.done());
    EXPECT_EQ(info.presenter().state(), BrimwellState::Hidden);
    EXPECT_TRUE(windows.built.empty());
}

TEST_F(BrimwellInfoTest, ConversionsFollowTheSkipFlag)
{
    const Label icon = Label::systemImage("dialog-information");
    // The icon reused: straight from compact to expanded.
    BrimwellInfo reused(icon, "标题", {}, {}, {}, {}, BrimwellStyle::automatic(), services());
    // The compact is settled first, so the expand that follows is a conversion from Compact rather
    // than an opening from Hidden.
    settle(reused.compact(edp));
    StartedTask<> a(reused.expand(edp));
    // With the skip flag on (icon only, no leading label) the state is Expanded straight after the
    // call, with no time passed.
    EXPECT_EQ(reused.presenter().state(), BrimwellState::Expanded);
    // Lets the conversion run out before the next presenter is driven on the same clock.
    clock.advance(1);

    // A leading label: through hidden for 0.25 s.
    BrimwellInfo own(icon, "标题", {}, Label::systemImage("media-record"), {}, {}, BrimwellStyle::automatic(), services());
    settle(own.compact(edp));
    StartedTask<> b(own.expand(edp));
    // The flag is off here, so the conversion first drops to Hidden; the next line checks the 0.25
    // s pause.
    EXPECT_EQ(own.presenter().state(), BrimwellState::Hidden);
    clock.advance(0.25);
    EXPECT_EQ(own.presenter().state(), BrimwellState::Expanded);
    clock.advance(1);

    // The owner turns the flag on afterwards: conversions skip the hide.
    own.setShouldSkipHideWhenConverting(true);
    StartedTask<> c(own.compact(edp));
    EXPECT_EQ(own.presenter().state(), BrimwellState::Compact);
    clock.advance(1);
}

TEST_F(BrimwellInfoTest, SideLabelsWhileCompactOnARealPanel)
{
    // services(true) gives a real panel with a NotchContentView, so widths and layout presence can
    // be read.
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", {}, {}, {}, {}, BrimwellStyle::automatic(),
                      services(true));
    // Icon only: the icon takes the leading slot, so leading has width and trailing is absent
    // (presence 0).
    settle(info.compact(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->displayedLayout().trailingPresence, 0);
    EXPECT_GT(content->compactLeadingWidth(), 0);

    // Adding a trailing label to a shown compact view enables that side and brings it in.
    info.setCompactTrailing(Label::progress(std::make_shared<ProgressValue>(0.5)));
    // finishAnimations jumps the layout to its end, so presence and widths below are final values,
    // not mid-spring ones.
    content->finishAnimations();
    EXPECT_FALSE(info.presenter().disableCompactTrailing());
    EXPECT_EQ(content->displayedLayout().trailingPresence, 1);
    EXPECT_GT(content->compactTrailingWidth(), 0);

    // Unlike construction, clearing the leading label afterwards does not fall back to the icon:
    // the side becomes disabled and collapses to zero width.
    info.setCompactLeading(std::nullopt);
    content->finishAnimations();
    EXPECT_TRUE(info.presenter().disableCompactLeading());
    EXPECT_EQ(content->compactLeadingWidth(), 0);
    EXPECT_EQ(content->displayedLayout().leadingPresence, 0);
}

TEST_F(BrimwellInfoTest, APartialRepaintDrawsWhatTheWholeRepaintDraws)
{
    // A repaint of part of the content (a label that changed) draws the same
    // pixels there as a repaint of all of it: inside the body, where only
    // black is drawn under the widgets, and across the outline's edge, where
    // the shadow and the edge are drawn.
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", QStringLiteral("一行说明"), {}, {}, {},
                      BrimwellStyle::automatic(), services(true));
    settle(info.expand(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    // (render() puts the region's top-left at the image's.)
    auto draw = [content](const QRect& part) {
        QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting transparent means any pixel neither render touches stays zero in both images
        // and cannot cause a difference.
        image.fill(Qt::transparent);
        content->render(&image, QPoint(), QRegion(part));
        return image;
    };
    // The reference: one repaint of the whole content, cropped below to each part.
    const QImage whole = draw(content->rect());
    const QRectF outline = content->outlinePath().boundingRect();
    const QPoint middle = outline.center().toPoint();
    // An 80 x 16 strip centred on the outline's centre: its top-left is the centre moved 40 left
    // and 8 up, so it lies inside the body.
    const QRect inside(middle - QPoint(40, 8), QSize(80, 16));
    // Starts 12 px left of the outline's left edge and is 60 px wide, so 12 px lie outside the
    // outline and 48 px inside, crossing the edge.
    const QRect acrossTheEdge(QPoint(int(outline.left()) - 12, middle.y() - 8), QSize(60, 16));
    // Both images must cover the same pixels; a strip running off the content would crop the whole
    // image short.
    ASSERT_TRUE(content->rect().contains(acrossTheEdge));
    // A difference of 0 means every channel of every pixel matches the whole repaint.
    EXPECT_EQ(largestChannelDifference(draw(inside), whole.copy(inside)), 0);
    // Qt antialiases an edge under a clip a few levels apart from an
    // unclipped one; a plain black block there would be 255 apart.
    EXPECT_LE(largestChannelDifference(draw(acrossTheEdge), whole.copy(acrossTheEdge)), 16);
}

TEST_F(BrimwellInfoTest, ALabelSwappedInAShownCompactViewCrossFades)
{
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", {}, {}, Label::systemImage("media-record"), {},
                      BrimwellStyle::automatic(), services(true));
    settle(info.compact(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    // qobject_cast yields null if the slot holds another widget type, hence the ASSERT before use.
    auto* trailing = qobject_cast<InfoCompactView*>(info.presenter().compactTrailingContent());
    ASSERT_TRUE(trailing && trailing->isVisible());
    // Kept to prove the view keeps drawing the old label while the swap runs.
    const QImage before = trailing->grab().toImage();

    // Swapped while shown: the old label is still drawn (from its snapshot),
    // the new one waits hidden until the cross-fade has run.
    info.setCompactTrailing(Label::systemImage("media-playback-pause", QColor(Qt::red)));
    EXPECT_TRUE(trailing->swapping());
    // The cross-fade starts at presence 0: none of the new label shows yet.
    EXPECT_EQ(trailing->swapPresence(), 0);
    ASSERT_NE(trailing->labelView(), nullptr);
    // The label view already holds the new label; only its display is held back.
    EXPECT_EQ(std::get<Label::SystemImage>(trailing->labelView()->label().style()).name, "media-playback-pause");
    EXPECT_FALSE(trailing->labelView()->isVisible());
    // Pixel-identical to before: what is drawn comes from the old label's snapshot, not the new
    // view.
    EXPECT_EQ(trailing->grab().toImage(), before);

    // Ends the cross-fade at once instead of waiting on its animation.
    trailing->finishSwap();
    EXPECT_FALSE(trailing->swapping());
    EXPECT_TRUE(trailing->labelView()->isVisible());
    EXPECT_NE(trailing->grab().toImage(), before);

    // Not on screen: a swap is immediate.
    settle(info.hide(), 1.0);
    info.setCompactTrailing(Label::systemImage("media-record"));
    EXPECT_FALSE(trailing->swapping());
}

TEST_F(BrimwellInfoTest, TheIconTravelsWhenTheConversionSkipsTheHide)
{
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", "说明", {}, {}, {}, BrimwellStyle::automatic(),
                      services(true));
    settle(info.compact(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    auto* leading = qobject_cast<InfoCompactView*>(info.presenter().compactLeadingContent());
    auto* expanded = qobject_cast<InfoView*>(info.presenter().expandedContent());
    // The icon's compact place in content coordinates, to compare with where the flight starts.
    const QRectF compactPlace(leading->labelView()->mapTo(content, QPoint(0, 0)), leading->labelView()->size());

    StartedTask<> call(info.expand(edp)); // in place, no intermediate hide
    // The flight is a child of the content view while it runs.
    auto* flight = content->findChild<InfoIconFlight*>();
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->fromRect(), compactPlace);
    QCoreApplication::processEvents(); // the flight learns where it lands
    // The expanded section's place in content coordinates; the flight lands at the icon view's
    // position inside that row, 40 x 40.
    const QRectF row = content->targetRect(BrimwellSection::Expanded);
    EXPECT_EQ(flight->toRect(), QRectF(row.topLeft() + expanded->iconView()->pos(), QSizeF(40, 40)));
    // land() ends the flight early.
    flight->land();
    // The flight goes only once deferred deletions are delivered, so without this it would still
    // be found as a child below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(content->findChild<InfoIconFlight*>());
    clock.advance(1);

    // With its own leading label the presenter passes through hidden: no flight.
    BrimwellInfo own(Label::systemImage("dialog-information"), "标题", {}, Label::systemImage("media-record"), {}, {},
                     BrimwellStyle::automatic(), services(true));
    settle(own.compact(edp));
    // Settled through the hidden pause: no flight may exist after it, because the compact and
    // expanded panels are never shown together.
    settle(own.expand(edp));
    EXPECT_FALSE(contentOf(own.presenter())->findChild<InfoIconFlight*>());
}

TEST_F(BrimwellInfoTest, TextColoursByStyle)
{
    // Distinct window-text and placeholder colours, so the floating case shows which palette role
    // each text takes.
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    palette.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
    const QColor red(Qt::red);
    // Half-alpha copies: the description colour in the notch and override cases is the title
    // colour at alpha 0.5.
    QColor halfWhite(Qt::white), halfRed(red);
    halfWhite.setAlphaF(0.5);
    halfRed.setAlphaF(0.5);
    struct Case {
        const char* what;
        BrimwellStyle resolved;
        std::optional<QColor> textColor;
        // Expected: notch ignores the palette (white title, half-white description); floating
        // takes WindowText and PlaceholderText; a given text colour overrides either style, the
        // description getting it at half alpha.
        QColor title, description;
    } cases[] = {
        {"notch", BrimwellStyle::notch(), {}, Qt::white, halfWhite},
        {"floating", BrimwellStyle::floating(), {}, QColor(20, 20, 20), QColor(120, 120, 120)},
        {"notch, red", BrimwellStyle::notch(), red, red, halfRed},
        {"floating, red", BrimwellStyle::floating(), red, red, halfRed},
    };
    for (const Case& c : cases) {
        // textColors is static, so style, override and palette can be tried without building a
        // view.
        const auto [title, description] = InfoView::textColors(c.resolved, c.textColor, palette);
        EXPECT_EQ(title, c.title) << c.what;
        EXPECT_EQ(description, c.description) << c.what;
    }
}

TEST_F(BrimwellInfoTest, ExpandedRowOnSimulatedHousingAndFloating)
{
    // edp has a housing and hdmi does not, so the automatic style resolves to notch on one and
    // floating on the other.
    for (const ScreenInfo& screen : {edp, hdmi}) {
        SCOPED_TRACE(screen.name.toStdString());
        BrimwellInfo info(Label::systemImage("dialog-information"), "标题", {}, {}, {}, {}, BrimwellStyle::automatic(),
                          services(true));
        settle(info.expand(screen));
        auto* view = qobject_cast<InfoView*>(info.presenter().expandedContent());
        ASSERT_TRUE(view);
        // The row height is the fixed kRowHeight, whether or not a description is shown.
        EXPECT_EQ(view->height(), InfoView::kRowHeight);
        // isVisibleTo(view) checks visibility relative to the view, independent of whether the
        // panel window itself is shown.
        EXPECT_FALSE(view->descriptionLabel()->isVisibleTo(view));
        EXPECT_EQ(view->textColumn()->spacing(), 0); // the title alone
        const QColor title = view->titleLabel()->palette().color(QPalette::WindowText);
        // On the housed screen the resolved notch style forces a white title; floating takes the
        // view's palette window text.
        if (screen.name == "eDP-1")
            EXPECT_EQ(title, QColor(Qt::white));
        else
            EXPECT_EQ(title, view->palette().color(QPalette::WindowText));
        // A description set on a shown view appears and opens a gap between title and description.
        info.setDescription("说明");
        EXPECT_TRUE(view->descriptionLabel()->isVisibleTo(view));
        EXPECT_GT(view->textColumn()->spacing(), 0);
    }
}

TEST(InfoLabel, EqualityTable)
{
    // Two separate values with the same number, so the table can show that progress labels compare
    // the value, not the pointer.
    auto value = std::make_shared<ProgressValue>(0.25);
    auto sameValue = std::make_shared<ProgressValue>(0.25);
    // The copy has the same pixels in other storage; images compare by pixels.
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // equalStyle compares what a label shows; == compares identity, which the loop shows holds
    // only between a label and itself.
    struct Case {
        const char* what;
        Label a, b;
        bool equalStyle;
    } cases[] = {
        {"same symbol and colour", Label::systemImage("go-up", Qt::green), Label::systemImage("go-up", Qt::green), true},
        {"other colour", Label::systemImage("go-up", Qt::green), Label::systemImage("go-up"), false},
        {"other symbol", Label::systemImage("go-up"), Label::systemImage("go-down"), false},
        {"same pixels", Label::image(red), Label::image(red.copy()), true},
        {"progress, storage differs", Label::progress(value), Label::progress(sameValue), true},
        {"progress, overlays ignored", Label::progress(value, Qt::blue, [] { return new QWidget; }),
         Label::progress(value, Qt::blue), true},
        {"progress, colours differ", Label::progress(value, Qt::blue), Label::progress(value), false},
        {"custom never", Label::custom([] { return new QWidget; }), Label::custom([] { return new QWidget; }), false},
        {"kinds differ", Label::systemImage("go-up"), Label::image(red), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equalStyle(c.b), c.equalStyle) << c.what;
        EXPECT_FALSE(c.a == c.b) << c.what; // every construction is a new label
        EXPECT_TRUE(c.a == c.a) << c.what;
    }
    // equalStyle reads the current value: once one holds 0.5 and the other 0.25, they differ.
    sameValue->setValue(0.5);
    EXPECT_FALSE(Label::progress(value).equalStyle(Label::progress(sameValue)));
}

// A label and its copy share one factory result: two views built from them run the factory only
// once.
TEST(InfoLabel, FactoriesAreCalledOnce)
{
    int made = 0;
    const Label custom = Label::custom([&made] {
        ++made;
        return new QWidget;
    });
    const Label copy = custom;
    InfoLabelView a(custom), b(copy);
    EXPECT_EQ(made, 1);
    // A copy counts as equal in style, whereas two separately built custom labels never do.
    EXPECT_TRUE(copy.equalStyle(custom));
}

} // namespace

TEST_F(BrimwellInfoTest, AWidgetThatStaysWhileTheLayoutMovesIsNotPictured)
{
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", {}, {}, {}, {}, BrimwellStyle::automatic(),
                      services(true));
    settle(info.compact(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    // Counts the pictures taken so far, so only pictures caused by the change below are counted.
    const int before = content->snapshotCount();

    // The leading label changes width: the layout animates, but the slot
    // stays and is drawn live, so no picture is taken.
    const double leading = content->compactLeadingWidth();
    // A fixed 90 x 20 widget, so the leading width is sure to change.
    info.setCompactLeading(Label::custom([] {
        auto* wide = new QWidget;
        wide->setFixedSize(90, 20);
        return wide;
    }));
    // Delivers the layout request the new widget posts; the layout animation starts only then.
    QCoreApplication::sendPostedEvents();
    content->finishAnimations();
    ASSERT_NE(content->compactLeadingWidth(), leading);
    EXPECT_EQ(content->snapshotCount(), before);
    // The slot stays present throughout (presence 1): only its width moved.
    EXPECT_EQ(content->displayedLayout().leadingPresence, 1);
}

TEST_F(BrimwellInfoTest, TheLayoutStopsMovingOnceLessThanHalfAPixelIsLeft)
{
    // Animations advance only when the driver is stepped, so each step is one 16 ms frame.
    SteppedAnimationDriver driver;
    BrimwellInfo info(Label::systemImage("dialog-information"), "标题", {}, {}, {}, {}, BrimwellStyle::automatic(),
                      services(true));
    settle(info.compact(edp), 1.0);
    NotchContentView* content = contentOf(info.presenter());
    ASSERT_TRUE(content);
    // Steps 16 ms at a time while the content animates, capped at 2000 ms, recording the outline
    // after each step; returns the frames and the time played.
    auto play = [&] {
        QCoreApplication::sendPostedEvents(); // the client's layout request
        QList<QRectF> frames;
        int ms = 0;
        for (; content->isAnimating() && ms < 2000; ms += 16) {
            driver.step(16);
            frames.append(content->displayedLayout().outline);
        }
        return std::pair(frames, ms);
    };
    // The largest distance between corresponding edges of two rectangles, in pixels.
    auto apart = [](const QRectF& a, const QRectF& b) {
        return std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()), std::abs(a.right() - b.right()),
                         std::abs(a.bottom() - b.bottom())});
    };

    // A client asks for a layout at the size it has: nothing moves, so the
    // animation ends at once (the frame that starts it and the next), not
    // after the whole spring's 46 frames.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(info.presenter().compactLeadingContent(), &request);
    // 32 ms is two steps: the frame that starts the animation and the next.
    EXPECT_LE(play().second, 32);

    // The leading label widens: the outline grows by its width and lands
    // exactly where the spring ends, from about half a pixel away.
    const QRectF before = content->displayedLayout().outline;
    info.setCompactLeading(Label::custom([] {
        auto* wide = new QWidget;
        wide->setFixedSize(90, 20);
        return wide;
    }));
    const auto [frames, ms] = play();
    // At least three frames, so the last three can be compared below.
    ASSERT_GE(frames.size(), 3);
    const QRectF end = frames.last();
    content->finishAnimations();
    // The last played frame already equals the finished layout: ending the animation makes no
    // jump.
    EXPECT_EQ(end, content->displayedLayout().outline);
    const double travel = apart(before, end);
    // More than 15 px of travel, so the checks on the last frames concern a real move.
    ASSERT_GT(travel, 15);
    // The frame before the last is under 0.75 px away and the one before that at least 0.5 px
    // away: the animation ran while half a pixel or more was left, then ended.
    EXPECT_LT(apart(frames[frames.size() - 2], end), 0.75);
    EXPECT_GE(apart(frames[frames.size() - 3], end), 0.5);
    // The whole spring would play 0.73 s, its last third under half a pixel.
    EXPECT_LT(ms, 600);
}
