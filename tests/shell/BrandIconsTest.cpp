// The status values and the vector drawings of the application and tray icons,
// checked on renders at 180 × 180 (10 px per unit of the 18-unit icon grid) and
// at 180 × 90 (the same drawing squeezed to half the height).
#include "shell/BrandIcons.h"
#include "shell/CaptionMenuStatus.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

QImage renderMenuIcon(CaptionMenuStatus status, QSize size = {180, 180}, QColor color = Qt::black)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BrandIcons::drawMenuIcon(painter, status, QRectF(QPointF(0, 0), QSizeF(size)), color);
    return image;
}

int alphaAt(const QImage& image, double x, double y)
{
    return qAlpha(image.pixel(int(x), int(y)));
}

// Pixel centre of an icon-grid point given with the origin at the lower left.
QPointF gridPixel(const QImage& image, double gx, double gy)
{
    return {gx * image.width() / 18.0, (18.0 - gy) * image.height() / 18.0};
}

struct Extent {
    int first = -1;
    int last = -1;
};

// Where a row (or a column) holds opaque-enough pixels.
Extent extent(const QImage& image, int fixed, bool row)
{
    Extent e;
    const int length = row ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        if (qAlpha(row ? image.pixel(i, fixed) : image.pixel(fixed, i)) >= 128) {
            if (e.first < 0)
                e.first = i;
            e.last = i;
        }
    }
    return e;
}

Extent rowExtent(const QImage& image, int y) { return extent(image, y, true); }
Extent columnExtent(const QImage& image, int x) { return extent(image, x, false); }

TEST(CaptionMenuStatusTest, RawValuesRoundTripExactlyAndInOrder)
{
    const QStringList raws{"idle", "starting", "running", "paused", "translationPaused"};
    ASSERT_EQ(qsizetype(CaptionMenuStatuses::all.size()), raws.size());
    for (size_t i = 0; i < CaptionMenuStatuses::all.size(); ++i) {
        EXPECT_EQ(CaptionMenuStatuses::rawValue(CaptionMenuStatuses::all[i]), raws[qsizetype(i)]);
        EXPECT_EQ(CaptionMenuStatuses::fromRawValue(raws[qsizetype(i)]), CaptionMenuStatuses::all[i]);
    }
    for (const char* other : {"Running", "IDLE", "translationpaused", "", " idle", "stopped"})
        EXPECT_EQ(CaptionMenuStatuses::fromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(BrandIconsTest, StemSpansTheGridUnitsOfTheDesign)
{
    // Stem x 456–568, y 184–840 of the 1024 design, 832 units to the 18-unit icon:
    // x 7.79–10.21 and y 1.90–16.10.
    for (const QSize size : {QSize(180, 180), QSize(180, 90)}) {
        SCOPED_TRACE(size.height());
        const QImage image = renderMenuIcon(CaptionMenuStatus::running, size);
        // A row near the bottom of the stem, below both bars.
        const Extent across = rowExtent(image, int(gridPixel(image, 9, 3).y()));
        EXPECT_NEAR(across.first, 7.8 * 10, 1.5);
        EXPECT_NEAR(across.last + 1, 10.2 * 10, 1.5);
        // The stem's centre column: the bars lie within the stem's height.
        const Extent down = columnExtent(image, 90);
        const double unit = size.height() / 18.0;
        EXPECT_NEAR(down.first, (18 - 16.1) * unit, 1.5);
        EXPECT_NEAR(down.last + 1, (18 - 1.9) * unit, 1.5);
    }
}

TEST(BrandIconsTest, NonSquareRectangleStretchesTheDrawing)
{
    const QImage square = renderMenuIcon(CaptionMenuStatus::translationPaused);
    const QImage squeezed = renderMenuIcon(CaptionMenuStatus::translationPaused, {180, 90});
    // Same in x, halved in y: each squeezed row matches every second square row.
    int mismatches = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 180; ++x) {
            const bool a = qAlpha(squeezed.pixel(x, y)) >= 128;
            const bool b = qAlpha(square.pixel(x, 2 * y)) >= 128 || qAlpha(square.pixel(x, 2 * y + 1)) >= 128;
            mismatches += a && !b;
        }
    }
    EXPECT_EQ(mismatches, 0);
    const Extent dot = rowExtent(squeezed, int(gridPixel(squeezed, 15.5, 15.5).y()));
    EXPECT_NEAR(dot.last + 1, 17.75 * 10, 1.5); // the dot keeps its full width
}

TEST(BrandIconsTest, DimmingPerStatus)
{
    const QImage idle = renderMenuIcon(CaptionMenuStatus::idle);
    const QImage starting = renderMenuIcon(CaptionMenuStatus::starting);
    const QImage running = renderMenuIcon(CaptionMenuStatus::running);
    // Inside the stem below the bars, and on the lower bar's centre line well
    // away from the stem (centre (512, 424) of the design, slanted by 8°).
    const double unit = 18.0 / 832;
    const QPointF stem = gridPixel(running, 9, 3);
    const QPointF bar = gridPixel(running, 4, 9 + (424 - 512) * unit - 5 * std::tan(8 * M_PI / 180));
    ASSERT_EQ(alphaAt(running, stem.x(), stem.y()), 255);
    ASSERT_EQ(alphaAt(running, bar.x(), bar.y()), 255);
    // Idle: the whole glyph at 0.45 of running's alpha.
    EXPECT_NEAR(alphaAt(idle, stem.x(), stem.y()), 0.45 * 255, 1);
    EXPECT_NEAR(alphaAt(idle, bar.x(), bar.y()), 0.45 * 255, 1);
    // Starting: the bars at 0.35, the stem full, also where it crosses a bar.
    EXPECT_NEAR(alphaAt(starting, bar.x(), bar.y()), 0.35 * 255, 1);
    EXPECT_EQ(alphaAt(starting, stem.x(), stem.y()), 255);
    const QPointF crossing = gridPixel(running, 9, 9 + (632 - 512) * unit);
    EXPECT_EQ(alphaAt(starting, crossing.x(), crossing.y()), 255);
    // The colour's own alpha is scaled, not replaced.
    const QImage halfIdle = renderMenuIcon(CaptionMenuStatus::idle, {180, 180}, QColor(0, 0, 0, 128));
    EXPECT_NEAR(alphaAt(halfIdle, stem.x(), stem.y()), 0.45 * 128, 2);
}

TEST(BrandIconsTest, PausedIsTwoBarsAndNoGlyph)
{
    const QImage image = renderMenuIcon(CaptionMenuStatus::paused);
    // Rectangles (4.5, 2, 3, 14) and (10.5, 2, 3, 14) of the grid, in pixels with y down.
    const QRectF left(45, 20, 30, 140);
    const QRectF right(105, 20, 30, 140);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            const QPointF centre(x + 0.5, y + 0.5);
            (left.contains(centre) || right.contains(centre) ? inside : outside)++;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 2 * 30 * 140);
}

TEST(BrandIconsTest, TranslationPausedDotSitsUpperRight)
{
    const QImage image = renderMenuIcon(CaptionMenuStatus::translationPaused);
    const QImage running = renderMenuIcon(CaptionMenuStatus::running);
    // Centroid of what this icon has beyond the running glyph.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int extra = qAlpha(image.pixel(x, y)) - qAlpha(running.pixel(x, y));
            if (extra > 0) {
                sx += (x + 0.5) * extra;
                sy += (y + 0.5) * extra;
                n += extra;
            }
        }
    }
    ASSERT_GT(n, 0);
    const QPointF expected = gridPixel(image, 15.5, 15.5); // (155, 25): upper right on screen
    EXPECT_NEAR(sx / n, expected.x(), 0.5);
    EXPECT_NEAR(sy / n, expected.y(), 0.5);
}

TEST(BrandIconsTest, AppIconTileAndTransparentCorner)
{
    for (const QSize size : {QSize(180, 180), QSize(180, 90)}) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            BrandIcons::drawAppIcon(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
        // Above the glyph (design y over 840) the tile shows: FF3B1F.
        EXPECT_EQ(image.pixel(90, int(size.height() * 0.08)), 0xFFFF3B1Fu);
        // The stem (design y 184–840) is white below the bars.
        EXPECT_EQ(image.pixel(90, int(size.height() * 0.75)), 0xFFFFFFFFu);
    }
}

TEST(BrandIconsTest, IconsAreMadeOnceAndDrawnAtTheSizeAsked)
{
    EXPECT_EQ(BrandIcons::appImage().cacheKey(), BrandIcons::appImage().cacheKey());
    const auto& templates = BrandIcons::templates();
    ASSERT_EQ(templates.size(), 5);
    EXPECT_EQ(&templates, &BrandIcons::templates());
    for (const int side : {18, 22, 64}) {
        const QImage app = BrandIcons::appImage().pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(app.size(), QSize(side, side));
        EXPECT_EQ(qAlpha(app.pixel(0, 0)), 0);
        EXPECT_EQ(qRed(app.pixel(side / 2, side / 10)), 0xFF);
        const QImage running = templates.value(CaptionMenuStatus::running).pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(running.size(), QSize(side, side));
        EXPECT_GT(qAlpha(running.pixel(side / 2, side / 2)), 200);
    }
    // On a display with two device pixels per point: twice the pixels, drawn afresh.
    const QPixmap sharp = BrandIcons::appImage().pixmap(QSize(18, 18), 2.0);
    EXPECT_EQ(sharp.size(), QSize(36, 36));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(qAlpha(sharp.toImage().pixel(0, 0)), 0);
    EXPECT_EQ(sharp.toImage().pixel(18, 2), 0xFFFF3B1Fu);
}

} // namespace
