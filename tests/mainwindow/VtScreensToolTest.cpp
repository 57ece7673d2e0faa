// Runs the built vt-screens tool as on a machine without a display.
#include "support/TempHome.h"
#include "support/ToolRun.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A wide page in both appearances takes the sanitizer build on a busy
// machine over a minute: the bound is for a tool that hangs.
ToolRun runScreens(const QStringList& arguments)
{
    return runToolWithoutDisplay("vt-screens", arguments, std::chrono::minutes(4));
}

class VtScreensToolTest : public ::testing::Test {
protected:
    TempHome home;
    QTemporaryDir dir;
};

TEST_F(VtScreensToolTest, ListsEveryPageAndState)
{
    // Checking the executable first makes a missing build fail clearly instead of as a failed run.
    ASSERT_TRUE(QFileInfo(toolPath("vt-screens")).isExecutable());
    // The list must name both pages and states.
    const ToolRun run = runScreens({QStringLiteral("--list")});
    EXPECT_THAT(run.end, ExitedWith(0));
    for (const char* name : {"captions", "history", "glossary", "languages", "settings", "help", "small-views",
                             "idle-signed-out", "running", "glossary-over-limits", "signed-in-long-email"})
        EXPECT_TRUE(run.output.contains(QLatin1String(name))) << name << " missing from " << qPrintable(run.output);
}

TEST_F(VtScreensToolTest, DrawsAPageInBothAppearancesSideBySide)
{
    struct Case {
        QString page;
        QString state;
        QString appearance;
        int width;
    };
    // Each width is the whole image: with both, two panes sit side by side, so glossary at 1920 is
    // two 960 panes and main-history at 3040 is two 1520 panes.
    const Case cases[] = {
        {QStringLiteral("glossary"), QStringLiteral("glossary-over-limits"), QStringLiteral("both"), 1920},
        {QStringLiteral("settings"), QStringLiteral("idle-signed-out"), QStringLiteral("dark"), 960},
        {QStringLiteral("small-views"), QStringLiteral("running"), QStringLiteral("light"), 520},
        {QStringLiteral("main-history"), QStringLiteral("running"), QStringLiteral("both"), 3040},
        {QStringLiteral("main-languages"), QStringLiteral("languages-relaunch-prompt"), QStringLiteral("both"), 1920},
        {QStringLiteral("main-help"), QStringLiteral("idle-signed-out"), QStringLiteral("both"), 1920},
    };
    for (const Case& c : cases) {
        // The file name joins page and appearance so each case writes its own image.
        const QString file = dir.filePath(c.page + c.appearance + QStringLiteral(".png"));
        const ToolRun run = runScreens({QStringLiteral("--page"), c.page, QStringLiteral("--state"), c.state,
                                        QStringLiteral("--appearance"), c.appearance, QStringLiteral("--png"), file});
        ASSERT_THAT(run.end, ExitedWith(0)) << qPrintable(c.page);
        QImage image;
        ASSERT_TRUE(image.load(file, "PNG")) << qPrintable(c.page);
        EXPECT_EQ(image.width(), c.width) << qPrintable(c.page);
        // Each pane's top right corner: white in light, near black in dark;
        // with both, light is on the left.
        const bool both = c.appearance == QLatin1String("both");
        // With both, the light pane is the left half, so its top right corner is at half the
        // width; the dark pane is always sampled at the image's right edge.
        const int paneWidth = both ? image.width() / 2 : image.width();
        if (c.appearance != QLatin1String("dark"))
            EXPECT_GT(qGray(image.pixel(paneWidth - 3, 3)), 200) << qPrintable(c.page);
        if (c.appearance != QLatin1String("light"))
            EXPECT_LT(qGray(image.pixel(image.width() - 3, 3)), 60) << qPrintable(c.page);
    }
}

// An unknown page, an unknown state, a records folder that does not exist and an image path in a
// missing folder must each end with exit code 2 and leave no x.png behind.
TEST_F(VtScreensToolTest, RefusesUnknownPagesStatesAndFolders)
{
    const QString file = dir.filePath(QStringLiteral("x.png"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--page"), QStringLiteral("nowhere"), QStringLiteral("--png"), file},
          QStringList{QStringLiteral("--page"), QStringLiteral("help"), QStringLiteral("--state"),
                      QStringLiteral("nope"), QStringLiteral("--png"), file},
          QStringList{QStringLiteral("--page"), QStringLiteral("help"), QStringLiteral("--records"),
                      dir.filePath(QStringLiteral("missing")), QStringLiteral("--png"), file},
          QStringList{QStringLiteral("--page"), QStringLiteral("help"), QStringLiteral("--png"),
                      dir.filePath(QStringLiteral("missing/x.png"))}}) {
        const ToolRun run = runScreens(arguments);
        EXPECT_THAT(run.end, ExitedWith(2)) << qPrintable(arguments.join(QLatin1Char(' ')));
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

} // namespace
