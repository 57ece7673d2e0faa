// Runs the built vt-icons tool as on a machine without a display.
#include "support/ToolRun.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ToolRun runIcons(const QStringList& arguments)
{
    return runToolWithoutDisplay("vt-icons", arguments);
}

TEST(VtIconsToolTest, SheetsInEachAppearance)
{
    QTemporaryDir dir;
    // Set by the light run; the order light, dark, both matters because the two later appearances
    // compare their sizes against it.
    QSize single;
    for (const char* appearance : {"light", "dark", "both"}) {
        SCOPED_TRACE(appearance);
        const QString file = dir.filePath(QStringLiteral("icons-%1.png").arg(QLatin1String(appearance)));
        const ToolRun run = runIcons({QStringLiteral("--png"), file, QStringLiteral("--appearance"),
                                      QString::fromLatin1(appearance)});
        ASSERT_THAT(run.end, ExitedWith(0));
        QImage image;
        ASSERT_TRUE(image.load(file, "PNG"));
        // Pixel (2, 2) samples the sheet's background: its gray must be above 200 for light and
        // below 80 for dark.
        const int gray = qGray(image.pixel(2, 2));
        if (qstrcmp(appearance, "light") == 0) {
            single = image.size();
            EXPECT_GT(gray, 200);
        } else if (qstrcmp(appearance, "dark") == 0) {
            EXPECT_EQ(image.size(), single);
            EXPECT_LT(gray, 80);
        } else {
            // With "both", the two sheets sit side by side, so a 600x400 single sheet would give a
            // 1200x400 image.
            EXPECT_EQ(image.size(), QSize(2 * single.width(), single.height()));
        }
        // The largest application icon: its tile's colour shows in the bottom row.
        bool tile = false;
        // Scans the leftmost sixth of the row 40 pixels above the bottom and stops at the first
        // pixel that exactly matches the tile colour.
        for (int x = 0; x < single.width() / 6 && !tile; ++x)
            tile = image.pixel(x, single.height() - 40) == 0xFFFF3B1Fu;
        EXPECT_TRUE(tile);
    }
}

TEST(VtIconsToolTest, HicolorThemeImages)
{
    QTemporaryDir dir;
    const ToolRun run = runIcons({QStringLiteral("--hicolor"), dir.filePath(QStringLiteral("icons"))});
    ASSERT_THAT(run.end, ExitedWith(0));
    for (const int size : {48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        QImage image;
        ASSERT_TRUE(image.load(dir.filePath(QStringLiteral("icons/%1x%1/apps/vantorel.png").arg(size)), "PNG"));
        EXPECT_EQ(image.size(), QSize(size, size));
        // The corner pixel must be fully transparent. The top-middle pixel, a twentieth of the way
        // down, must have the tile colour; at size 128 that pixel is (64, 6).
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(image.pixel(size / 2, size / 20), 0xFFFF3B1Fu);
    }
}

TEST(VtIconsToolTest, RefusesBadArguments)
{
    QTemporaryDir dir;
    // Each case must exit with 2: no arguments, --png together with --hicolor, a PNG path in a
    // missing folder, a directory as the PNG path, and an unknown appearance.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--png"), dir.filePath(QStringLiteral("a.png")), QStringLiteral("--hicolor"), dir.path()},
        {QStringLiteral("--png"), dir.filePath(QStringLiteral("missing/a.png"))},
        {QStringLiteral("--png"), dir.path()},
        {QStringLiteral("--png"), dir.filePath(QStringLiteral("a.png")), QStringLiteral("--appearance"),
         QStringLiteral("sepia")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_THAT(runIcons(arguments).end, ExitedWith(2));
    }
    // No refused run may leave a.png behind, even the runs whose arguments named it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.png"))));
}

} // namespace
