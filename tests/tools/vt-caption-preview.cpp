// Draws the caption feed of one scripted session state, in the light and the
// dark appearance, on a chosen surface.
//
//   vt-caption-preview --state FILE.json [--surface window|compact|island]
//                      [--appearance light|dark|both] [--width N] [--settings-open]
//                      [--font small|medium|large] [--hover] [--ui-language CODE]
//                      [--png OUT]
//
// FILE.json is a session script (see tests/support/ScriptedSession.h: chunks,
// pending and draft text, banner, state, level, status, and under
// "preferences" the display and font settings and the UI language), plus these
// flags: "silentTooLong", "audioStalled", "islandExpanded" (island surface;
// false shows the idle pill), "mode" ("meeting" or "video"). --settings-open
// shows the toolbar with the caption settings card open below its settings
// button (the picture grows to hold the card); --hover shows the toolbar as
// while the pointer is over the feed. --font overrides the state's caption
// size. The feed is as tall as on the real surface: 220 for the window, 132
// compact, the open island's content height on the island. With --png the
// picture is written and the program exits (offscreen, no display needed);
// without it a window shows the feed live. Exit 2 for bad arguments or a state
// file that cannot be read.
//
//   vt-caption-preview --live --engine kit|panel --state FILE.json
//                      [--appearance light|dark] [--png OUT]
//
// --live puts the real island on the current display instead, drawn by the
// notch kit (kit, the default) or by the caption panel controller (panel),
// driven by the state file, which is read again whenever it changes; the
// island collapses after its delay like the real one. With --png the island is
// captured from the screen once it has settled (the pill when the file says
// "islandExpanded": false) and the program ends (exit 1 when there is nothing
// to capture).
#include "CaptionLiveSurface.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "surfaces/controls/CaptionSettingsPopover.h"
#include "surfaces/controls/IslandSettingsCard.h"
#include "surfaces/feed/CaptionFeedToolbar.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/feed/CaptionSymbolButton.h"
#include "tools/screens/CaptionPreviewScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

namespace {

bool wantsPngOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--live")
            return false; // the real surface needs the real display
        if (arg == "--png" || arg.startsWith("--png="))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (wantsPngOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The caption feed of a scripted session state."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("state"), QStringLiteral("The session script."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("surface"), QStringLiteral("window (default), compact or island."),
                      QStringLiteral("SURFACE"), QStringLiteral("window")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("Width of the feed (default 780, island 530)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("settings-open"),
                      QStringLiteral("Show the toolbar with the caption settings card open.")});
    parser.addOption({QStringLiteral("font"), QStringLiteral("Caption size: small, medium or large."),
                      QStringLiteral("LEVEL")});
    parser.addOption({QStringLiteral("hover"), QStringLiteral("Show the toolbar as under the pointer.")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("The UI language (default: the script's)."),
                      QStringLiteral("CODE")});
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the picture to OUT and exit."),
                      QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("live"), QStringLiteral("The real island on the current display.")});
    parser.addOption({QStringLiteral("engine"), QStringLiteral("With --live: kit (default) or panel."),
                      QStringLiteral("ENGINE"), QStringLiteral("kit")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("live"))) {
        const QString engine = parser.value(QStringLiteral("engine"));
        const QString look = parser.value(QStringLiteral("appearance"));
        if (!QStringList{"kit", "panel"}.contains(engine) || !QStringList{"light", "dark", "both"}.contains(look)) {
            qCritical("--engine must be kit or panel; --appearance light or dark");
            return 2;
        }
        std::optional<VTAppearanceMode> appearance;
        if (look != QLatin1String("both"))
            appearance = VTAppearance::fromName(look);
        CaptionLiveSurface live(parser.value(QStringLiteral("state")), engine, appearance);
        QString error;
        if (!live.start(&error)) {
            qCritical("%s", qPrintable(error));
            return 2;
        }
        if (!parser.isSet(QStringLiteral("png")))
            return app.exec();
        const bool pill = !readStateScript(parser.value(QStringLiteral("state")))
                               .value_or(QJsonObject())
                               .value(QStringLiteral("islandExpanded"))
                               .toBool(true);
        return live.capture(parser.value(QStringLiteral("png")), pill) ? 0 : 1;
    }

    const QString surface = parser.value(QStringLiteral("surface"));
    const QString which = parser.value(QStringLiteral("appearance"));
    const QStringList surfaces{QStringLiteral("window"), QStringLiteral("compact"), QStringLiteral("island")};
    if (!surfaces.contains(surface) || !QStringList{"light", "dark", "both"}.contains(which)) {
        qCritical("--surface must be window, compact or island; --appearance light, dark or both");
        return 2;
    }
    std::optional<QJsonObject> script = readStateScript(parser.value(QStringLiteral("state")));
    if (!script) {
        qCritical("cannot read the state file %s", qPrintable(parser.value(QStringLiteral("state"))));
        return 2;
    }
    bool widthOk = true;
    const int width = parser.isSet(QStringLiteral("width")) ? parser.value(QStringLiteral("width")).toInt(&widthOk)
                                                            : caption_screens::defaultWidth(surface);
    if (!widthOk || width < 200 || width > 4000) {
        qCritical("--width must be a number from 200 to 4000");
        return 2;
    }
    const QString png = parser.value(QStringLiteral("png"));
    if (parser.isSet(QStringLiteral("png")) && (png.isEmpty() || !QFileInfo(png).absoluteDir().exists())) {
        qCritical("--png needs a file in an existing folder");
        return 2;
    }

    if (parser.isSet(QStringLiteral("ui-language"))) {
        QJsonObject preferences = script->value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("uiLanguage"), parser.value(QStringLiteral("ui-language")));
        script->insert(QStringLiteral("preferences"), preferences);
    }
    const QString font = parser.value(QStringLiteral("font"));
    if (!font.isEmpty() && !QStringList{"small", "medium", "large"}.contains(font)) {
        qCritical("--font must be small, medium or large");
        return 2;
    }
    caption_screens::Scene scene(*script, surface, which, width, parser.isSet(QStringLiteral("settings-open")), font,
                                 parser.isSet(QStringLiteral("hover")), /*surfaceHeights=*/true);
    QWidget& window = scene.window();
    const bool settingsOpen = scene.settingsOpen();
    if (png.isEmpty())
        return app.exec();

    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus(); // a still picture shows no focus ring
    QApplication::processEvents();
    QImage picture = window.grab().toImage();
    if (settingsOpen) {
        // The card is a window of its own: placed under its button within the picture.
        QPainter painter(&picture);
        for (CaptionFeedView* feed : window.findChildren<CaptionFeedView*>()) {
            CaptionSettingsPopover* popover = feed->toolbar()->popover();
            QWidget* button = feed->toolbar()->button(CaptionFeedToolbar::Action::settings);
            if (!popover)
                continue;
            popover->arrange(QRectF(button->mapTo(&window, QPoint(0, 0)), QSizeF(button->size())),
                             QRectF(window.rect()));
            QApplication::processEvents();
            painter.drawPixmap(popover->placedFrame().topLeft(), popover->grab());
        }
    }
    if (!picture.save(png, "PNG")) {
        qCritical("cannot write %s", qPrintable(png));
        return 1;
    }
    return 0;
}
