// The drawn content's numbers: the notch outline, margins and widths per
// state, the compact shift, shadows and the floating panel.
#include "BrimwellKit/NotchLayout.h"
#include "BrimwellKit/NotchShape.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <functional>

#include <gtest/gtest.h>

namespace {

QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.append(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return out;
}

TEST(NotchShape, PathPointsAndControls)
{
    // Rectangle 10,0 100x40, top 15, bottom 20: each quadratic curve appears as
    // its cubic equivalent, whose end points are those of the curve.
    const QPainterPath p = NotchShape::path(QRectF(10, 0, 100, 40), 15, 20);
    const QList<QPointF> pts = points(p);
    // move, quad(3), line, quad(3), line, quad(3), line, quad(3), line = 17 elements
    ASSERT_EQ(pts.size(), 17);
    EXPECT_EQ(pts[0], QPointF(10, 0));
    EXPECT_EQ(pts[3], QPointF(25, 15));   // into the flank
    EXPECT_EQ(pts[4], QPointF(25, 20));   // down the side
    EXPECT_EQ(pts[7], QPointF(45, 40));   // round the bottom corner
    EXPECT_EQ(pts[8], QPointF(75, 40));
    EXPECT_EQ(pts[11], QPointF(95, 20));
    EXPECT_EQ(pts[12], QPointF(95, 15));
    EXPECT_EQ(pts[15], QPointF(110, 0));
    EXPECT_EQ(pts[16], QPointF(10, 0));
    // The cubic controls sit two thirds of the way to the quadratic control.
    EXPECT_NEAR(pts[1].x(), 10 + 2.0 / 3 * 15, 1e-9);
    EXPECT_NEAR(pts[1].y(), 0, 1e-9);
    // Both radii 0: the plain rectangle.
    EXPECT_EQ(NotchShape::path(QRectF(0, 0, 50, 20), 0, 0).boundingRect(), QRectF(0, 0, 50, 20));
}

TEST(NotchShape, OpaqueBodyIsWhollyCoveredAndMostOfTheOutline)
{
    // Each outline drawn antialiased: every pixel of its body is fully black,
    // and the body is nearly all of the fully covered pixels (the corners and
    // flares it leaves out are small next to a caption panel).
    struct Case {
        const char* what;
        QRectF rect;
        double top, bottom;
        bool floating;
        double share; // of the fully covered pixels, at least
    };
    const Case cases[] = {
        {"notch", QRectF(40, 0, 640, 190), 15, 20, false, 0.97},
        {"notch at fractions", QRectF(40.5, 0.25, 600.3, 150.6), 15, 20, false, 0.96},
        {"compact notch", QRectF(10, 0, 215, 32), 6, 14, false, 0.75},
        {"floating", QRectF(30.5, 20, 500, 160), 20, 20, true, 0.97},
        {"square corners", QRectF(10, 10, 100, 50), 0, 0, false, 1.0},
        {"corners wider than the outline", QRectF(10, 0, 40, 60), 15, 20, false, 0.0},
        {"corners taller than the outline", QRectF(10, 0, 200, 10), 15, 20, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img(800, 260, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            if (c.floating)
                path.addRoundedRect(c.rect, c.top, c.top);
            else
                path = NotchShape::path(c.rect, c.top, c.bottom);
            p.fillPath(path, QColor(0, 0, 0));
        }
        const QRegion body = NotchShape::opaqueBody(c.rect, c.top, c.bottom, c.floating);
        qint64 inBody = 0;
        for (const QRect& r : body) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    ASSERT_EQ(qAlpha(img.pixel(x, y)), 255) << x << "," << y;
                    ++inBody;
                }
            }
        }
        qint64 covered = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                covered += qAlpha(img.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GE(double(inBody), c.share * double(covered));
    }
}

NotchLayoutInput housing185(BrimwellState state)
{
    NotchLayoutInput in;
    in.configured = BrimwellStyle::automatic();
    in.resolved = BrimwellStyle::notch(15, 20);
    in.state = state;
    in.notch = QSizeF(185, 32);
    in.menubarHeight = 37;
    in.expandedContent = QSizeF(400, 100);
    return in;
}

TEST(NotchLayout, HousingOf185By32PerState)
{
    const NotchLayout expanded = NotchLayout::compute(housing185(BrimwellState::Expanded));
    EXPECT_EQ(expanded.margin, 15);
    EXPECT_EQ(expanded.minWidth, 215);
    EXPECT_EQ(expanded.topRadius, 15);
    EXPECT_EQ(expanded.bottomRadius, 20);
    EXPECT_EQ(expanded.size, QSizeF(400 + 30 + 30, 32 + 100 + 15));
    EXPECT_EQ(expanded.outline, QRectF(0.5, 0, 459, 147));
    // 32 below the top, 15 inside the outline's sides (which stand 15 in) and 15 above the bottom.
    EXPECT_EQ(expanded.expandedRect, QRectF(30, 32, 400, 100));
    EXPECT_EQ(expanded.expandedPresence, 1);

    const NotchLayout hidden = NotchLayout::compute(housing185(BrimwellState::Hidden));
    EXPECT_EQ(hidden.minWidth, 197);
    EXPECT_EQ(hidden.topRadius, 6);
    EXPECT_EQ(hidden.bottomRadius, 14);
    EXPECT_EQ(hidden.outline.size(), QSizeF(196, 32));
    EXPECT_EQ(hidden.outline.center().x(), hidden.size.width() / 2);
    EXPECT_EQ(hidden.shadowRadius, 0);
    EXPECT_EQ(hidden.expandedPresence, 0);

    // A configured notch(10, 12): margin 10, minWidth N.w + 20; compact keeps 6 and 14.
    NotchLayoutInput custom = housing185(BrimwellState::Expanded);
    custom.configured = BrimwellStyle::notch(10, 12);
    const NotchLayout c = NotchLayout::compute(custom);
    EXPECT_EQ(c.margin, 10);
    EXPECT_EQ(c.minWidth, 205);
    EXPECT_EQ(c.topRadius, 10);
    EXPECT_EQ(c.bottomRadius, 12);
    custom.state = BrimwellState::Compact;
    EXPECT_EQ(NotchLayout::compute(custom).topRadius, 6);
    EXPECT_EQ(NotchLayout::compute(custom).bottomRadius, 14);
}

TEST(NotchLayout, CompactSlotsKeepTheHousingCentred)
{
    NotchLayoutInput in = housing185(BrimwellState::Compact);
    in.leadingWidth = 60;
    in.trailingWidth = 100;
    const NotchLayout l = NotchLayout::compute(in);
    EXPECT_EQ(l.compactXOffset, 20);
    EXPECT_EQ(l.offset, QPointF(20, 0));
    EXPECT_EQ(l.size, QSizeF(6 + 60 + 185 + 100 + 6, 32));
    // The housing spacer, shifted by the offset, sits at the centre of the content's slot.
    const double housingCentre = l.leadingRect.x() - 8 + 60 + 185 / 2.0 + l.offset.x();
    EXPECT_EQ(housingCentre, l.size.width() / 2);
    EXPECT_EQ(l.leadingRect, QRectF(14, 4, 52, 20));
    EXPECT_EQ(l.trailingRect, QRectF(6 + 60 + 185, 4, 92, 20));

    in.trailingWidth = 60;
    EXPECT_EQ(NotchLayout::compute(in).offset, QPointF(0, 0));

    // A disabled side leaves the slot out; the other keeps its place.
    in.leadingDisabled = true;
    const NotchLayout oneSide = NotchLayout::compute(in);
    EXPECT_EQ(oneSide.leadingPresence, 0);
    EXPECT_EQ(oneSide.trailingPresence, 1);

    // Hovered: the compact layer takes the strip's height.
    in.leadingDisabled = false;
    in.hovering = true;
    EXPECT_EQ(NotchLayout::compute(in).size.height(), 37);
}

TEST(NotchLayout, ShadowTable)
{
    struct Case {
        BrimwellState state;
        bool increase;
        bool hovering;
        double opacity;
        double radius;
    } cases[] = {
        {BrimwellState::Expanded, false, false, 0.5, 10},
        {BrimwellState::Expanded, true, true, 0.8, 20},
        {BrimwellState::Expanded, false, true, 0.5, 10}, // hovering alone changes nothing
        {BrimwellState::Compact, false, false, 0, 10},
        {BrimwellState::Compact, true, true, 0.8, 20},
        {BrimwellState::Hidden, false, false, 0, 0},
        {BrimwellState::Hidden, true, true, 0.8, 0},
    };
    for (const Case& c : cases) {
        NotchLayoutInput in = housing185(c.state);
        in.increaseShadow = c.increase;
        in.hovering = c.hovering;
        const NotchLayout l = NotchLayout::compute(in);
        EXPECT_EQ(l.shadowOpacity, c.opacity) << int(c.state) << c.increase << c.hovering;
        EXPECT_EQ(l.shadowRadius, c.radius) << int(c.state) << c.increase << c.hovering;
    }
}

TEST(NotchLayout, FloatingPanelSlidesOutOfSight)
{
    NotchLayoutInput in = housing185(BrimwellState::Expanded);
    in.configured = BrimwellStyle::floating(12);
    in.resolved = BrimwellStyle::floating(12);
    const NotchLayout expanded = NotchLayout::compute(in);
    EXPECT_TRUE(expanded.floating);
    EXPECT_EQ(expanded.topRadius, 12);
    EXPECT_EQ(expanded.size, QSizeF(430, 123));
    EXPECT_EQ(expanded.expandedRect, QRectF(15, 8, 400, 100));
    EXPECT_EQ(expanded.offset, QPointF(0, 0));
    for (BrimwellState s : {BrimwellState::Compact, BrimwellState::Hidden}) {
        in.state = s;
        const NotchLayout away = NotchLayout::compute(in);
        EXPECT_EQ(away.offset, QPointF(0, -123));
        EXPECT_EQ(away.expandedPresence, 1);
    }
    in.configured = BrimwellStyle::automatic();
    in.resolved = BrimwellStyle::floating(20);
    EXPECT_EQ(NotchLayout::compute(in).topRadius, 20);
}

TEST(NotchLayout, InterpolationMovesNumbersAndPresence)
{
    const NotchLayout a = NotchLayout::compute(housing185(BrimwellState::Hidden));
    const NotchLayout b = NotchLayout::compute(housing185(BrimwellState::Expanded));
    const NotchLayout half = NotchLayout::interpolate(a, b, 0.5);
    EXPECT_EQ(half.minWidth, (197 + 215) / 2.0);
    EXPECT_EQ(half.topRadius, 10.5);
    EXPECT_EQ(half.expandedPresence, 0.5);
    const NotchLayout over = NotchLayout::interpolate(a, b, 1.1); // spring overshoot
    EXPECT_EQ(over.expandedPresence, 1);
    EXPECT_LE(over.shadowOpacity, 1);
}

TEST(NotchLayout, VisibleChangeIsTheLargestMoveInPixels)
{
    NotchLayout rest;
    rest.size = QSizeF(300, 60);
    rest.outline = QRectF(10, 0, 300, 60);
    rest.topRadius = 6;
    rest.bottomRadius = 14;
    rest.shadowOpacity = 0.5;
    rest.shadowRadius = 10;
    rest.expandedRect = QRectF(20, 4, 280, 48);
    rest.expandedPresence = 1;
    struct Case {
        const char* what;
        std::function<void(NotchLayout&)> change;
        double pixels;
    } cases[] = {
        {"nothing", [](NotchLayout&) {}, 0},
        {"a row more", [](NotchLayout& l) { l.size.rheight() += 29; l.outline.setBottom(89); }, 29},
        {"wider on the left", [](NotchLayout& l) { l.outline.setLeft(-30); }, 40},
        {"a corner", [](NotchLayout& l) { l.bottomRadius = 4; }, 10},
        {"the shadow's blur", [](NotchLayout& l) { l.shadowRadius = 20; }, 10},
        {"the shadow's strength", [](NotchLayout& l) { l.shadowOpacity = 0.8; }, 0.3 * 255},
        {"a slide", [](NotchLayout& l) { l.offset = QPointF(0, -70); }, 70},
        {"a widget fading out", [](NotchLayout& l) { l.expandedPresence = 0; }, 280},
        {"a widget half faded", [](NotchLayout& l) { l.expandedPresence = 0.5; }, 140},
        // A widget that arrives takes its new place at once: not a move.
        {"a widget's new place", [](NotchLayout& l) { l.expandedRect.translate(50, 0); }, 0},
    };
    for (const Case& c : cases) {
        NotchLayout to = rest;
        c.change(to);
        EXPECT_NEAR(NotchLayout::visibleChange(rest, to), c.pixels, 1e-9) << c.what;
        EXPECT_NEAR(NotchLayout::visibleChange(to, rest), c.pixels, 1e-9) << c.what;
    }
}

} // namespace
