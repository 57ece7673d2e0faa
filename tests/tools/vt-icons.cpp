// Draws the application icon and the five tray icons so they can be looked at,
// and writes the icon theme images the application installs.
//
//   vt-icons --png FILE [--appearance light|dark|both]
//       a sheet of the application icon and the tray icons at 18, 36 and 128 px,
//       on the appearance's background with the tray icons in its text colour
//   vt-icons --hicolor DIR
//       DIR/<n>x<n>/apps/vantorel.png for n = 48, 64, 128, 256, 512
//
// No display is needed: the offscreen platform is used unless QT_QPA_PLATFORM
// says otherwise.
#include "foundation/ui/VTColor.h"
#include "shell/BrandIcons.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int sizes[] = {18, 36, 128};
constexpr int gap = 16;
constexpr int margin = 20;

// Each column is at least 40 px wide. The sheet only ever calls this with the largest size, 128,
// so every column is 128 px and the smaller icons sit centred inside it.
int columnWidth(int size)
{
    return std::max(size, 40);
}

// One appearance: a row per size, the application icon then the five tray icons.
QImage sheet(VTAppearanceMode mode)
{
    // Six columns with a gap between neighbours and a margin on each side: 40 + 6×128 + 5×16 = 888
    // px.
    int width = margin * 2;
    for (int i = 0; i < 6; ++i)
        width += columnWidth(sizes[2]) + (i ? gap : 0);
    // Each row takes its icon size plus one gap, so the height is 40 + 34 + 52 + 144 = 270 px. The
    // last gap adds to the bottom margin.
    int height = margin * 2;
    for (const int size : sizes)
        height += size + gap;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The background and the ink both come from the same mode, so the tray icons are seen on the
    // colour they will actually sit on.
    image.fill(VTColor::surfaceBase().resolve(mode));
    QPainter painter(&image);
    const QColor ink = VTColor::textPrimary().resolve(mode);
    int y = margin;
    for (const int size : sizes) {
        int x = margin;
        // Each call returns the next column's square and moves x on, so the calls must happen in
        // drawing order. For size 18 the square starts at x + (128 − 18)/2 = x + 55.
        const auto cell = [&] {
            const QRectF rect(x + (columnWidth(sizes[2]) - size) / 2, y, size, size);
            x += columnWidth(sizes[2]) + gap;
            return rect;
        };
        // The application icon is drawn without an ink colour. The tray icons that follow it are
        // drawn in the mode's text colour.
        BrandIcons::drawAppIcon(painter, cell());
        for (const CaptionMenuStatus status : CaptionMenuStatuses::all)
            BrandIcons::drawMenuIcon(painter, status, cell(), ink);
        y += size + gap;
    }
    return image;
}

int writeSheet(const QString& path, const QString& which)
{
    // Light is considered before dark. Each pane is placed at its index times the first pane's
    // width, so the two appearances end up side by side.
    QList<QImage> panes;
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        if (which == QLatin1String("both") || which == VTAppearance::name(mode))
            panes.append(sheet(mode));
    }
    QImage out(panes.first().width() * int(panes.size()), panes.first().height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    for (int i = 0; i < panes.size(); ++i)
        painter.drawImage(i * panes.first().width(), 0, panes[i]);
    // Painting on the image must end before it is saved.
    painter.end();
    if (!out.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

int writeHicolor(const QString& dir)
{
    // Each size gets its own folder, created together with any missing parents. It holds a
    // transparent square with only the application icon on it.
    for (const int size : {48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            BrandIcons::drawAppIcon(painter, QRectF(0, 0, size, size));
        }
        const QString file = folder + QStringLiteral("/vantorel.png");
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is set before the application object is built, so no display is needed. A value
    // already present in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The application icon and the tray icons."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Draw a sheet of all icons into FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("hicolor"), QStringLiteral("Write the icon theme images under DIR."),
                      QStringLiteral("DIR")});
    parser.process(app);

    const QString which = parser.value(QStringLiteral("appearance"));
    // This check runs before the output is chosen, so a bad --appearance fails even with
    // --hicolor, which never uses it.
    if (which != QLatin1String("light") && which != QLatin1String("dark") && which != QLatin1String("both")) {
        std::fprintf(stderr, "--appearance must be light, dark or both\n");
        return 2;
    }
    const bool png = parser.isSet(QStringLiteral("png"));
    const bool hicolor = parser.isSet(QStringLiteral("hicolor"));
    // Exactly one output is allowed. Giving both, or neither, returns 2.
    if (png == hicolor) {
        std::fprintf(stderr, "give one of --png FILE or --hicolor DIR\n");
        return 2;
    }
    if (png) {
        const QString path = parser.value(QStringLiteral("png"));
        // This rejects an empty path, a path that names a folder, and a path whose parent folder
        // does not exist. A relative path is resolved against the current directory.
        if (path.isEmpty() || QFileInfo(path).isDir() || !QFileInfo(path).absoluteDir().exists()) {
            std::fprintf(stderr, "--png needs a file in an existing folder\n");
            return 2;
        }
        return writeSheet(path, which);
    }
    const QString dir = parser.value(QStringLiteral("hicolor"));
    // Unlike --png, this folder need not exist yet, because writeHicolor creates it with mkpath.
    if (dir.isEmpty()) {
        std::fprintf(stderr, "--hicolor needs a folder\n");
        return 2;
    }
    return writeHicolor(dir);
}
