// Runs the built vt-caption-preview tool as on a machine without a display:
// with --settings-open the picture shows the toolbar and, below its settings
// button, the caption settings card, taller on the island (two more rows).
#include "support/TempHome.h"
#include "support/ToolRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString state(const char* name)
{
    return QStringLiteral(VT_SOURCE_DIR "/tests/tools/caption-states/%1.json").arg(QLatin1String(name));
}

TEST(VtCaptionPreviewToolTest, SettingsOpenAddsTheCardBelowTheCaptions)
{
    TempHome home;
    QTemporaryDir dir;
    QMap<QString, QImage> pictures;
    for (const char* surface : {"window", "island"}) {
        for (const bool open : {false, true}) {
            const QString out = dir.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(surface)).arg(open));
            QStringList args{QStringLiteral("--state"), state("island-open"), QStringLiteral("--surface"),
                             QLatin1String(surface), QStringLiteral("--png"), out};
            if (open)
                args.append(QStringLiteral("--settings-open"));
            const ToolRun run = runToolWithoutDisplay("vt-caption-preview", args);
            ASSERT_THAT(run.end, ExitedWith(0)) << surface << (open ? " with its settings open" : "");
            pictures.insert(QStringLiteral("%1-%2").arg(QLatin1String(surface)).arg(open), QImage(out));
        }
    }
    const QImage window = pictures.value(QStringLiteral("window-1"));
    const QImage island = pictures.value(QStringLiteral("island-1"));
    ASSERT_FALSE(window.isNull());
    ASSERT_FALSE(island.isNull());
    EXPECT_GT(window.height(), pictures.value(QStringLiteral("window-0")).height());
    EXPECT_EQ(window.width(), pictures.value(QStringLiteral("window-0")).width());
    // The island's card has "高度" and "无人说话后收回" as well: more room below the captions.
    const int windowRoom = window.height() - pictures.value(QStringLiteral("window-0")).height();
    const int islandRoom = island.height() - pictures.value(QStringLiteral("island-0")).height();
    EXPECT_GT(islandRoom, windowRoom);
}

} // namespace
