// The shadow under the drawn content: the blur itself against a plain
// per-pixel box blur, and the shadow of any size made from a blurred pattern
// of the outline's corners, against the blur of the whole outline.
#include "BrimwellKit/NotchShadow.h"
#include "BrimwellKit/NotchShape.h"
#include "BrimwellKit/ViewTransition.h"
#include "support/ImageDifference.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A box blur written the plainest way: every output pixel sums its window
// (pixels outside count as transparent) and divides by the window's length.
QImage referenceBoxPass(const QImage& src, int r, bool horizontal)
{
    QImage out(src.size(), src.format());
    const int n = 2 * r + 1;
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            int sa = 0, sr = 0, sg = 0, sb = 0;
            for (int d = -r; d <= r; ++d) {
                const int px = horizontal ? x + d : x;
                const int py = horizontal ? y : y + d;
                if (px < 0 || py < 0 || px >= src.width() || py >= src.height())
                    continue;
                const QRgb p = src.pixel(px, py);
                sa += qAlpha(p);
                sr += qRed(p);
                sg += qGreen(p);
                sb += qBlue(p);
            }
            out.setPixel(x, y, qRgba(sr / n, sg / n, sb / n, sa / n));
        }
    }
    return out;
}

QImage referenceBlur(const QImage& source, double radius)
{
    const int pad = int(std::ceil(radius * 2));
    QImage img(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.drawImage(pad, pad, source);
    }
    const int box = std::max(1, int(std::lround(radius / 1.7)));
    for (int i = 0; i < 3; ++i)
        img = referenceBoxPass(referenceBoxPass(img, box, true), box, false);
    return img;
}

// Premultiplied colours that differ per pixel, with a sharp shape in them.
QImage patterned(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int a = (x * 37 + y * 91) % 256;
            img.setPixel(x, y, qRgba((x * 13) % (a + 1), (y * 29) % (a + 1), ((x + y) * 7) % (a + 1), a));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(NotchShape::path(QRectF(2.5, 0, w - 5, h - 3), 4, 6), QColor(0, 0, 0));
    return img;
}

TEST(ShadowBlur, MatchesAPlainBoxBlurPixelForPixel)
{
    // Radii whose boxes span 1 to 12 pixels, on images narrower and wider than a box.
    struct Case {
        int w, h;
        double radius;
    };
    for (const Case& c : {Case{1, 1, 0.5}, Case{7, 3, 2}, Case{31, 17, 10}, Case{64, 40, 20}, Case{3, 50, 6.3}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " radius " << c.radius);
        const QImage source = patterned(c.w, c.h);
        const QImage blurred = blurredImage(source, c.radius);
        const QImage expected = referenceBlur(source, c.radius);
        ASSERT_EQ(blurred.size(), expected.size());
        EXPECT_EQ(largestChannelDifference(blurred, expected), 0);
    }
}

TEST(ShadowBlur, ASourceIsBlurredPixelForPixelWhateverItsDevicePixelRatio)
{
    // A snapshot taken on a scaled screen carries a device pixel ratio of 2;
    // its blur is of the same pixels, not of a picture drawn at half the size.
    const QImage plain = patterned(40, 24);
    QImage scaled = plain.copy();
    scaled.setDevicePixelRatio(2);
    const QImage a = blurredImage(plain, 4);
    const QImage b = blurredImage(scaled, 4);
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(largestChannelDifference(a, b), 0);
}

NotchShadow::Shape notch(double x, double w, double h, double blur = 10, double top = 15, double bottom = 20)
{
    NotchShadow::Shape s;
    s.outline = NotchShape::path(QRectF(x, 0, w, h), top, bottom);
    s.topRadius = top;
    s.bottomRadius = bottom;
    s.blurRadius = blur;
    return s;
}

NotchShadow::Shape floating(double w, double h)
{
    NotchShadow::Shape s;
    s.outline.addRoundedRect(QRectF(100, 40, w, h), 20, 20);
    s.floating = true;
    s.topRadius = 20;
    s.blurRadius = 10;
    return s;
}

// The shadow blurred the plain way: the whole outline in a mask, blurred.
NotchShadow::Drawn fullBlur(const NotchShadow::Shape& shape)
{
    const QRectF bounds = shape.outline.boundingRect();
    QImage mask(bounds.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.fillPath(shape.outline, QColor(0, 0, 0));
    }
    NotchShadow::Drawn drawn;
    drawn.image = blurredImage(mask, shape.blurRadius);
    const int pad = (drawn.image.width() - mask.width()) / 2;
    drawn.at = bounds.topLeft() - QPointF(pad, pad);
    return drawn;
}

TEST(NotchShadow, AShadowAtRestIsTheFullBlurPixelForPixel)
{
    // Each shadow after another one was drawn (its pattern kept), and on its
    // own; the outlines keep or change the fractions of their sizes.
    struct Case {
        const char* what;
        NotchShadow::Shape before, wanted;
    };
    const std::vector<Case> cases = {
        {"notch grows", notch(60.5, 400, 150), notch(40.5, 440, 190)},
        {"notch shrinks", notch(60.5, 400, 150), notch(80.5, 360, 120)},
        {"notch, larger blur", notch(60.5, 400, 150, 20), notch(30.5, 460, 230, 20)},
        {"notch, other fraction of its size", notch(60.5, 400, 150), notch(60.25, 400.5, 150.75)},
        {"notch too small to cut down", notch(60.5, 400, 150), notch(60.5, 90, 50)},
        {"floating grows", floating(300, 120), floating(380, 160)},
        {"floating shrinks to its corners", floating(300, 120), floating(90, 70)},
        // Too low for the corners to leave a middle row, wide enough to be cut down.
        {"floating, wide and one row high", floating(300, 120), floating(240, 35)},
        {"notch, wide and low", notch(60.5, 400, 150), notch(60.5, 400, 30)},
        // Too narrow to be cut down across: only the rows are stretched.
        {"notch, only its height changes", notch(60.5, 90, 150), notch(60.5, 90, 190)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NotchShadow::Drawn expected = fullBlur(c.wanted);
        NotchShadow kept;
        ASSERT_NE(kept.shadowOf(c.before, true), nullptr);
        NotchShadow fresh;
        for (NotchShadow* shadow : {&kept, &fresh}) {
            const NotchShadow::Drawn* drawn = shadow->shadowOf(c.wanted, true);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->at, expected.at);
            ASSERT_EQ(drawn->image.size(), expected.image.size());
            EXPECT_EQ(largestChannelDifference(drawn->image, expected.image), 0);
        }
    }
}

TEST(NotchShadow, MidAnimationAnyPatternWithTheCornersIsStretched)
{
    // A step of growth whose size has another fraction than the kept pattern
    // is not blurred for; its far edges sit a fraction of a pixel off, a few
    // levels of 255 in the soft shadow.
    NotchShadow shadow;
    shadow.shadowOf(notch(100.5, 300, 120), true);
    const NotchShadow::Shape step = notch(97.4, 306.2, 122.3);
    const NotchShadow::Drawn* drawn = shadow.shadowOf(step, false);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(shadow.blurCount(), 1);
    const NotchShadow::Drawn expected = fullBlur(step);
    ASSERT_EQ(drawn->image.size(), expected.image.size());
    EXPECT_LE(largestChannelDifference(drawn->image, expected.image), 8);
    // Settled there, it is blurred for.
    shadow.shadowOf(step, true);
    EXPECT_EQ(shadow.blurCount(), 2);
}

TEST(NotchShadow, BlursOnlyForNewCornersAndThenOnlyTheCorners)
{
    NotchShadow shadow;
    shadow.shadowOf(notch(100.5, 300, 120), true);
    ASSERT_EQ(shadow.blurCount(), 1);
    const qint64 onePattern = shadow.blurredPixels();

    // Growing by steps, as an animation draws it, and settling at any size
    // of the same fractions: the pattern is stretched, nothing is blurred.
    for (int step = 1; step <= 20; ++step)
        ASSERT_NE(shadow.shadowOf(notch(100.5 - 3.1 * step, 300 + 6.2 * step, 120 + 2.3 * step), false), nullptr);
    for (double width : {424.0, 900.0, 1800.0})
        shadow.shadowOf(notch(38.5, width, 166), true);
    EXPECT_EQ(shadow.blurCount(), 1);

    // The pattern is the corners, whatever the island's size: an island six
    // times as wide blurs no more pixels for its pattern, and the open
    // island's pattern is under a quarter of its shadow.
    NotchShadow wide;
    wide.shadowOf(notch(100.5, 1800, 400), true);
    EXPECT_EQ(wide.blurredPixels(), onePattern);
    const QImage open = fullBlur(notch(640.5, 640, 190)).image;
    EXPECT_LT(4 * onePattern, qint64(open.width()) * open.height());

    // Other corners or another blur radius (a hover that raises the shadow)
    // make a new pattern, even mid-animation; an island that opens, with
    // corners that change at every step, blurs a pattern every few steps,
    // each of them its corners only.
    int before = shadow.blurCount();
    shadow.shadowOf(notch(38.5, 424, 166, 14), false);
    EXPECT_EQ(shadow.blurCount(), before + 1);
    shadow.shadowOf(floating(424, 166), false);
    EXPECT_EQ(shadow.blurCount(), before + 2);
    before = shadow.blurCount();
    for (int step = 1; step <= 10; ++step)
        shadow.shadowOf(notch(100, 200 + 20 * step, 40 + 12 * step, 10, 6 + step, 14 + step), false);
    EXPECT_GE(shadow.blurCount(), before + 2);
    EXPECT_LE(shadow.blurCount(), before + 6);
    EXPECT_LT(shadow.blurredPixels(), 14 * onePattern);
}

// One frame of a moving shadow and the exact blur for it, on one canvas.
int movingError(const NotchShadow::Drawn& drawn, const NotchShadow::Shape& shape)
{
    const NotchShadow::Drawn exact = fullBlur(shape);
    const QRectF both = QRectF(drawn.at, drawn.image.size()).united(QRectF(exact.at, exact.image.size()));
    auto onCanvas = [&](const NotchShadow::Drawn& d) {
        QImage canvas(both.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.drawImage(d.at - both.topLeft(), d.image);
        return canvas;
    };
    return largestChannelDifference(onCanvas(drawn), onCanvas(exact));
}

TEST(NotchShadow, AMovingShadowIsBlurredOnceEveryFewStepsAndStaysCloseToTheExactBlur)
{
    struct Case {
        const char* what;
        std::vector<NotchShadow::Shape> steps; // the frames of one animation
        int mostBlurs;
    };
    std::vector<Case> cases;
    {
        // A notch that opens: its corners change at every step.
        Case c{"notch opens", {}, 6};
        for (int step = 0; step <= 20; ++step) {
            const double t = step / 20.0;
            c.steps.push_back(notch(300 - 150 * t + 0.5, 180 + 300 * t, 32 + 130 * t, 10, 6 + 9 * t, 14 + 6 * t));
        }
        cases.push_back(c);
    }
    {
        // A floating island that slides in while its shadow's blur grows from
        // nothing, then grows by rows: never tall enough for a pattern with a
        // middle.
        Case c{"floating island opens and grows", {}, 10};
        for (int step = 1; step <= 20; ++step) {
            NotchShadow::Shape s = floating(240, 35);
            s.blurRadius = 10.0 * step / 20;
            c.steps.push_back(s);
        }
        for (int step = 1; step <= 12; ++step)
            c.steps.push_back(floating(240 + 17.3 * step, 35 + 4.1 * step));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotchShadow shadow;
        int worst = 0;
        for (const NotchShadow::Shape& step : c.steps) {
            const NotchShadow::Drawn* drawn = shadow.shadowOf(step, false);
            ASSERT_NE(drawn, nullptr);
            worst = std::max(worst, movingError(*drawn, step));
        }
        EXPECT_LE(shadow.blurCount(), c.mostBlurs);
        // A frame in motion is off by at most about a sixth of the shadow's
        // strength at its worst pixel (drawn at half strength or less, for
        // a sixtieth of a second); a stretch that went wrong is off by far more.
        EXPECT_LE(worst, 40);
        // Where it settles, the shadow is the exact blur.
        const NotchShadow::Drawn* settled = shadow.shadowOf(c.steps.back(), true);
        ASSERT_NE(settled, nullptr);
        EXPECT_EQ(movingError(*settled, c.steps.back()), 0);
    }
}

} // namespace
