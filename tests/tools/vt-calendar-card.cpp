// Draws the calendar views from a scripted coordinator, in the light and the
// dark appearance, so they can be looked at by hand:
//   the meeting card in its six states and the running form (with and without
//   a meeting), the meeting picker (loading, empty, a list with a check mark)
//   and the settings row for each access state.
//
//   vt-calendar-card --png FILE [--appearance light|dark|both] [--ui-language en]
//
// No display is needed: the offscreen platform is used unless QT_QPA_PLATFORM says otherwise.
#include "foundation/L10n.h"
#include "tools/screens/CalendarCardScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>

namespace {

struct Shot {
    QString caption;
    QImage image;
};

QList<Shot> shots(VTAppearanceMode mode)
{
    QList<Shot> out;
    calendar_screens::pieces(mode, [&](const QString& caption, QWidget& frame) {
        out.append({caption, frame.grab().toImage()});
    });
    return out;
}

QImage compose(const QList<QList<Shot>>& columns)
{
    const int gap = 12;
    const int captionHeight = 18;
    int width = gap;
    int height = 0;
    for (const QList<Shot>& column : columns) {
        int w = 0, h = gap;
        for (const Shot& shot : column) {
            w = std::max(w, shot.image.width());
            h += captionHeight + shot.image.height() + gap;
        }
        width += w + gap;
        height = std::max(height, h);
    }
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(QColor(128, 128, 128));
    QPainter painter(&page);
    int x = gap;
    for (const QList<Shot>& column : columns) {
        int y = gap;
        int w = 0;
        for (const Shot& shot : column) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(x, y, shot.image.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             shot.caption);
            y += captionHeight;
            painter.drawImage(x, y, shot.image);
            y += shot.image.height() + gap;
            w = std::max(w, shot.image.width());
        }
        x += w + gap;
    }
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the drawing to FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("mode"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("UI language code (default zh-Hans)."),
                      QStringLiteral("code"), QStringLiteral("zh-Hans")});
    parser.process(app);
    const QString which = parser.value(QStringLiteral("appearance"));
    if (!parser.isSet(QStringLiteral("png")) || (which != u"light" && which != u"dark" && which != u"both")) {
        qCritical("usage: vt-calendar-card --png FILE [--appearance light|dark|both] [--ui-language CODE]");
        return 2;
    }
    L10n::setUiLanguage(parser.value(QStringLiteral("ui-language")));

    QList<QList<Shot>> columns;
    if (which != u"dark")
        columns.append(shots(VTAppearanceMode::Light));
    if (which != u"light")
        columns.append(shots(VTAppearanceMode::Dark));
    if (!compose(columns).save(parser.value(QStringLiteral("png")), "PNG")) {
        qCritical("cannot write the PNG");
        return 1;
    }
    return 0;
}
