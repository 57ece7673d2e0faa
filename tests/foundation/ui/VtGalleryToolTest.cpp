// Runs the built vt-gallery tool as on a machine without a display.
#include "support/TempHome.h"
#include "support/ToolPath.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct GalleryRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

class VtGalleryToolTest : public ::testing::Test {
protected:
    GalleryRun run(const QStringList& arguments, int timeoutMs)
    {
        const QString tool = toolPath("vt-gallery");
        EXPECT_TRUE(QFileInfo(tool).isExecutable()) << qPrintable(tool) << " is not built";
        // No display at all, and no platform chosen: the tool must pick one itself.
        QProcessEnvironment env = toolEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tool, arguments);
        GalleryRun result;
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    TempHome home; // no stored settings of the person running the tests
    QTemporaryDir dir;
};

TEST_F(VtGalleryToolTest, DrawsBothAppearancesIntoAPngWithoutADisplay)
{
    // Named without the .png suffix: the picture is PNG whatever the name says.
    const QString file = dir.filePath(QStringLiteral("gallery"));
    const GalleryRun result = run({QStringLiteral("--png"), file}, 60000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.errors);

    QImage image;
    ASSERT_TRUE(image.load(file, "PNG")) << qPrintable(result.errors);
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
        const GalleryRun result = run({QStringLiteral("--png"), path}, 10000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_FALSE(result.errors.trimmed().isEmpty());
    }
    const GalleryRun joined = run({QStringLiteral("--png=")}, 10000);
    ASSERT_TRUE(joined.finished);
    EXPECT_EQ(joined.exitCode, 2);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
