// The shadow under the drawn content: the blur itself against a plain
// per-pixel box blur, and the kept shadow that is stretched while the content
// grows instead of being blurred at every step.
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

NotchShadow::Shape notch(double x, double w, double h, double blur = 10)
{
    NotchShadow::Shape s;
    s.outline = NotchShape::path(QRectF(x, 0, w, h), 15, 20);
    s.topRadius = 15;
    s.bottomRadius = 20;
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

TEST(NotchShadow, AStretchedShadowLooksLikeAFreshBlur)
{
    // From the shadow of one size, the one of another, each against the blur
    // made for it; the outline keeps the fraction of its position and size.
    struct Case {
        const char* what;
        NotchShadow::Shape kept, wanted;
    };
    const std::vector<Case> cases = {
        {"notch grows", notch(60.5, 400, 150), notch(40.5, 440, 190)},
        {"notch shrinks", notch(60.5, 400, 150), notch(80.5, 360, 120)},
        {"notch, larger blur", notch(60.5, 400, 150, 20), notch(30.5, 460, 230, 20)},
        {"floating grows", floating(300, 120), floating(380, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotchShadow kept;
        ASSERT_NE(kept.shadowOf(c.kept, true), nullptr);
        NotchShadow fresh;
        const NotchShadow::Drawn* expected = fresh.shadowOf(c.wanted, true);
        ASSERT_NE(expected, nullptr);
        const NotchShadow::Drawn* stretched = kept.shadowOf(c.wanted, false);
        ASSERT_NE(stretched, nullptr);
        EXPECT_EQ(kept.blurCount(), 1);
        EXPECT_EQ(stretched->at, expected->at);
        ASSERT_EQ(stretched->image.size(), expected->image.size());
        EXPECT_LE(largestChannelDifference(stretched->image, expected->image), 1);
    }
}

TEST(NotchShadow, BlursOncePerSettledSizeNotAtEveryStepOfGrowth)
{
    NotchShadow shadow;
    shadow.shadowOf(notch(100.5, 300, 120), true);
    ASSERT_EQ(shadow.blurCount(), 1);

    // Growing by steps, as an animation draws it: the kept shadow is stretched.
    for (int step = 1; step <= 20; ++step)
        ASSERT_NE(shadow.shadowOf(notch(100.5 - 3.1 * step, 300 + 6.2 * step, 120 + 2.3 * step), false), nullptr);
    EXPECT_EQ(shadow.blurCount(), 1);

    // Settled at the new size: blurred once, then drawn again as it is.
    const NotchShadow::Shape settled = notch(38.5, 424, 166);
    shadow.shadowOf(settled, true);
    shadow.shadowOf(settled, true);
    EXPECT_EQ(shadow.blurCount(), 2);

    // What a stretch cannot give is blurred even mid-animation: other corners
    // or blur radius (a hover that raises the shadow), or a size too small
    // for the corners to keep their shape.
    const int before = shadow.blurCount();
    shadow.shadowOf(notch(38.5, 424, 166, 14), false);
    EXPECT_EQ(shadow.blurCount(), before + 1);
    shadow.shadowOf(notch(38.5, 424, 40, 14), false);
    EXPECT_EQ(shadow.blurCount(), before + 2);
    shadow.shadowOf(floating(424, 166), false);
    EXPECT_EQ(shadow.blurCount(), before + 3);
}

} // namespace
