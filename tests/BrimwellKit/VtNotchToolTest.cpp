// Runs the built vt-notch tool on the offscreen platform (800 x 600, a
// simulated housing 188 x 32) and looks at what it drew.
#include "support/TestProcess.h"
#include "support/ToolPath.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VtNotchToolTest : public ::testing::Test {
protected:
    QImage draw(QStringList arguments)
    {
        const QString tool = toolPath("vt-notch");
        EXPECT_TRUE(QFileInfo(tool).isExecutable()) << qPrintable(tool) << " is not built";
        const QString file = dir.filePath(QStringLiteral("notch.png"));
        QProcessEnvironment env = toolEnvironment();
        env.insert(QStringLiteral("VANTOREL_SIMULATED_NOTCH"), QStringLiteral("188x32"));
        const ProgramRun run =
            runToEnd(tool, arguments << QStringLiteral("--png") << file, env, std::chrono::seconds(60));
        EXPECT_THAT(run.end, ExitedWith(0));
        QImage image;
        EXPECT_TRUE(image.load(file, "PNG"));
        return image;
    }
    static bool black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 10; }

    QTemporaryDir dir;
};

TEST_F(VtNotchToolTest, StatesOnASimulatedHousing)
{
    // The panel is half the 800 x 600 screen: 400 wide, its centre at x 200.
    const QImage hidden = draw({"--state", "hidden", "--appearance", "light"});
    ASSERT_EQ(hidden.width(), 400);
    EXPECT_TRUE(black(hidden, 200, 16));        // the housing-sized outline
    EXPECT_FALSE(black(hidden, 200 - 110, 16)); // 188 + 12 wide at most
    EXPECT_FALSE(black(hidden, 200, 40));       // 32 high

    const QImage compact = draw({"--state", "compact"});
    EXPECT_TRUE(black(compact, 200 - 110, 2)); // the slots widen it
    EXPECT_FALSE(black(compact, 200, 40));

    const QImage expanded = draw({"--state", "expanded", "--appearance", "light"});
    EXPECT_TRUE(black(expanded, 200, 78));      // the margin below the content
    EXPECT_FALSE(black(expanded, 200, 200));
    EXPECT_GT(qGray(expanded.pixel(5, 299)), 200); // the light desktop
}

TEST_F(VtNotchToolTest, NoticeWithARing)
{
    const QImage compact = draw({"--info", "--state", "compact", "--ring", "1"});
    // A full white ring right of the housing (x 200 + 94 + some), none below the strip.
    int bright = 0;
    for (int x = 200 + 94; x < 200 + 94 + 40; ++x)
        bright += qGray(compact.pixel(x, 14)) > 200 ? 1 : 0;
    EXPECT_GT(bright, 0);
    const QImage expanded = draw({"--info", "--state", "expanded"});
    EXPECT_TRUE(black(expanded, 200, 60));
}

} // namespace
