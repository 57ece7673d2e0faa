// Draws the tray panel for a scripted session state, in the light and the dark
// appearance, side by side.
//
//   vt-panel --png FILE [--appearance light|dark|both] [--state idle|running|warning|paused]
//            [--ui-language CODE]
//
// The scene is tests/tools/screens/PanelScreens.h; the UI language defaults to
// Simplified Chinese. Offscreen; exit 2 for bad
// arguments, 1 when the picture cannot be written.
#include "foundation/UILang.h"
#include "tools/screens/PanelScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The tray panel of a scripted session state."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("png"), QStringLiteral("Write the picture to FILE."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("idle (default), running, warning or paused."),
                      QStringLiteral("STATE"), QStringLiteral("idle")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("The UI language (default zh-Hans)."),
                      QStringLiteral("CODE"), QStringLiteral("zh-Hans")});
    parser.process(app);

    const QString which = parser.value(QStringLiteral("appearance"));
    const QString state = parser.value(QStringLiteral("state"));
    const QString png = parser.value(QStringLiteral("png"));
    const QString language = parser.value(QStringLiteral("ui-language"));
    if (!QStringList{"light", "dark", "both"}.contains(which) || !panel_screens::states().contains(state)
        || !UILang::find(language)) {
        qCritical("--appearance must be light, dark or both; --state idle, running, warning or paused; "
                  "--ui-language zh-Hans, zh-Hant, ja, en or ko");
        return 2;
    }
    if (png.isEmpty() || !QFileInfo(png).absoluteDir().exists()) {
        qCritical("--png needs a file in an existing folder");
        return 2;
    }

    panel_screens::Scene scene(state, which, language);
    if (!scene.window().grab().toImage().save(png, "PNG")) {
        qCritical("cannot write %s", qPrintable(png));
        return 1;
    }
    return 0;
}
