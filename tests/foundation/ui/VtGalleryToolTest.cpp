// Runs the built vt-gallery tool as on a machine without a display.
#include "support/TempHome.h"
#include "support/ToolRun.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class VtGalleryToolTest : public ::testing::Test {
protected:
    ToolRun run(const QStringList& arguments, std::chrono::milliseconds timeout)
    {
        EXPECT_TRUE(QFileInfo(toolPath("vt-gallery")).isExecutable()) << "vt-gallery is not built";
        return runToolWithoutDisplay("vt-gallery", arguments, timeout);
    }

    TempHome home; // no stored settings of the person running the tests
    QTemporaryDir dir;
};

TEST_F(VtGalleryToolTest, DrawsBothAppearancesIntoAPngWithoutADisplay)
{
    // Named without the .png suffix: the picture is PNG whatever the name says.
    const QString file = dir.filePath(QStringLiteral("gallery"));
    const ToolRun result = run({QStringLiteral("--png"), file}, 60s);
    ASSERT_THAT(result.end, ExitedWith(0));

    QImage image;
    ASSERT_TRUE(image.load(file, "PNG")) << describe(result.end);
    EXPECT_GT(image.width(), image.height()); // two panes side by side
    // The light pane is light and the dark pane dark at their top left corners.
    EXPECT_GT(qGray(image.pixel(2, 2)), 200);
    EXPECT_LT(qGray(image.pixel(image.width() / 2 + 2, 2)), 80);
}

TEST_F(VtGalleryToolTest, RefusesAPathItCannotWrite)
{
    const QString cases[] = {QString(), dir.filePath(QStringLiteral("missing/gallery.png")), dir.path()};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // Refused before anything is drawn: a few seconds is ample, where an
        // accepted empty path used to leave the window open for good.
        const ToolRun result = run({QStringLiteral("--png"), path}, 10s);
        ASSERT_THAT(result.end, ExitedWith(2));
        EXPECT_FALSE(result.end.errors.trimmed().isEmpty());
    }
    const ToolRun joined = run({QStringLiteral("--png=")}, 10s);
    ASSERT_THAT(joined.end, ExitedWith(2));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
