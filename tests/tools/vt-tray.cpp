// Draws the tray item's states (icon and tooltip) in light and dark, side by
// side, as a person would see them in a tray with its tooltip open:
//
//   vt-tray --png FILE [--lang CODE]
//
// No display is needed: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include "foundation/L10n.h"
#include "shell/BrandIcons.h"
#include "shell/MenuStatusFlags.h"
#include "ToolOutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPainter>

namespace {
// Pairs a label with the status flags whose icon and tooltip are drawn in one row.
struct Row {
    const char* name;
    MenuStatusFlags flags;
};

// Builds seven states, each layered on an earlier one: paused, translationPaused and silent start
// from running, and stalled starts from silent. So stalled has running, silentTooLong and
// audioStalled all set. Default flags stand for idle, and the count of rows sets the picture
// height in main.
QList<Row> rows()
{
    MenuStatusFlags running;
    running.running = true;
    MenuStatusFlags starting;
    starting.starting = true;
    MenuStatusFlags paused = running;
    paused.paused = true;
    MenuStatusFlags translationPaused = running;
    translationPaused.translationPaused = true;
    MenuStatusFlags silent = running;
    silent.silentTooLong = true;
    MenuStatusFlags stalled = silent;
    stalled.audioStalled = true;
    return {{"idle", {}},       {"starting", starting}, {"running", running},
            {"paused", paused}, {"translationPaused", translationPaused},
            {"silent", silent}, {"stalled", stalled}};
}

// Fills the area with one appearance's palette, then draws each row 40 px below the last. A 40×28
// swatch sits at x+12, the 18 px icon is inset 9 px and 5 px inside it, and the tooltip text
// starts at x+64, centred in the 28 px row. That text width leaves a 12 px right margin, because
// 76 = 64 + 12.
void drawColumn(QPainter& p, const QRect& area, bool dark)
{
    const QColor background = dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xf2, 0xf2, 0xf4);
    const QColor foreground = dark ? QColor(0xf5, 0xf5, 0xf7) : QColor(0x1d, 0x1d, 0x1f);
    p.fillRect(area, background);
    int y = area.top() + 12;
    for (const Row& row : rows()) {
        p.fillRect(QRect(area.left() + 12, y, 40, 28), dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xe0, 0xe0, 0xe4));
        BrandIcons::drawMenuIcon(p, row.flags.status(), QRectF(area.left() + 21, y + 5, 18, 18), foreground);
        p.setPen(foreground);
        p.drawText(QRect(area.left() + 64, y, area.width() - 76, 28), Qt::AlignVCenter | Qt::AlignLeft,
                   row.flags.toolTip());
        y += 40;
    }
}
} // namespace

int main(int argc, char** argv)
{
    // This has to come before QApplication is built, since the platform is chosen then. A platform
    // already named in QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the picture to FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("UI language code."), QStringLiteral("CODE"),
                      QStringLiteral("zh-Hans")});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(QStringLiteral("png"))) {
        err() << "give --png FILE\n";
        return 2;
    }
    // Set before any drawing, so every toolTip() comes out in this language, which defaults to
    // zh-Hans.
    L10n::setUiLanguage(parser.value(QStringLiteral("lang")));
    const int columnWidth = 560;
    // A 12 px margin above and below plus 40 px per row gives 24 + 7 × 40 = 304 px for seven rows.
    // The image is two 560 px columns, 1120 px wide.
    const int height = 24 + 40 * int(rows().size());
    QImage image(columnWidth * 2, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawColumn(painter, QRect(0, 0, columnWidth, height), false);
    drawColumn(painter, QRect(columnWidth, 0, columnWidth, height), true);
    // Painting ends before the save, so the image is complete when it is written.
    painter.end();
    if (!image.save(parser.value(QStringLiteral("png")))) {
        err() << "could not write " << parser.value(QStringLiteral("png")) << "\n";
        // A failed write exits with 1, kept apart from 2 for a missing --png.
        return 1;
    }
    return 0;
}
