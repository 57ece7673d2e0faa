// Draws the main window's pages and the shared small views from a scripted
// session state, in light and dark, so they can be looked at by hand.
//
//   vt-screens --list
//   vt-screens --page ID [--state NAME] [--records DIR] [--ui-language CODE]
//              [--appearance light|dark|both] [--png FILE]
//
// The pages and states are those of tests/tools/screens/ScreensScene.h.
// Everything runs in a temporary private home, and the records folder is a
// temporary one with sample records and summaries unless --records names one.
// --ui-language shows every text in that UI language (zh-Hans, zh-Hant, ja,
// en, ko) whatever the state says; dates and numbers follow the language
// shown, as in the application. With --png the picture is written and the
// program exits; no display is needed for that.
#include "foundation/UILang.h"
#include "session/AppLanguagePreference.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "tools/screens/ScreensScene.h"
#include "tools/screens/SettingsScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

bool wantsOffscreen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--png" || arg.startsWith("--png=") || arg == "--list")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (wantsOffscreen(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TempHome home; // nothing of the person running it is read or written
    AppLanguagePreference::applyProcessLanguage();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The main window's pages from a scripted session state."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("list"), QStringLiteral("Name the pages and the states, then exit.")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("The page to draw."), QStringLiteral("ID")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("The session state (default running)."),
                      QStringLiteral("NAME"), QStringLiteral("running")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("The records folder to show."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("The UI language (default: the state's)."),
                      QStringLiteral("CODE")});
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("png"), QStringLiteral("Render to FILE and exit."), QStringLiteral("FILE")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("list"))) {
        std::printf("pages: %s\nstates: %s\n", qPrintable(screens::pageIds().join(QLatin1Char(' '))),
                    qPrintable(ScriptedSession::sampleNames().join(QLatin1Char(' '))));
        return 0;
    }
    screens::Request request;
    request.page = parser.value(QStringLiteral("page"));
    request.state = parser.value(QStringLiteral("state"));
    request.appearance = parser.value(QStringLiteral("appearance"));
    request.records = parser.value(QStringLiteral("records"));
    request.uiLanguage = parser.value(QStringLiteral("ui-language"));
    if (!screens::pageIds().contains(request.page)) {
        std::fprintf(stderr, "--page must be one of: %s\n", qPrintable(screens::pageIds().join(QStringLiteral(", "))));
        return 2;
    }
    if (!ScriptedSession::sampleNames().contains(request.state)) {
        std::fprintf(stderr, "--state must be one of: %s\n",
                     qPrintable(ScriptedSession::sampleNames().join(QStringLiteral(", "))));
        return 2;
    }
    if (request.appearance != QLatin1String("light") && request.appearance != QLatin1String("dark") &&
        request.appearance != QLatin1String("both")) {
        std::fprintf(stderr, "--appearance must be light, dark or both\n");
        return 2;
    }
    if (!request.uiLanguage.isEmpty() && !UILang::find(request.uiLanguage)) {
        std::fprintf(stderr, "--ui-language must be zh-Hans, zh-Hant, ja, en or ko\n");
        return 2;
    }
    const bool toPng = parser.isSet(QStringLiteral("png"));
    const QString png = parser.value(QStringLiteral("png"));
    if (toPng && (png.isEmpty() || !QFileInfo(png).absoluteDir().exists() || QFileInfo(png).isDir())) {
        std::fprintf(stderr, "--png needs a file name in an existing folder\n");
        return 2;
    }
    if (!request.records.isEmpty() && !QFileInfo(request.records).isDir()) {
        std::fprintf(stderr, "--records must name a folder\n");
        return 2;
    }

    std::unique_ptr<screens::Scene> scene;
    try {
        scene = std::make_unique<screens::Scene>(request, home);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (!toPng)
        return app.exec();
    QImage picture = scene->window().grab().toImage();
    settings_screens::paintAlerts(picture, scene->window());
    languages_screens::paintMenus(picture, scene->window());
    if (!picture.save(png, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }
    return 0;
}
