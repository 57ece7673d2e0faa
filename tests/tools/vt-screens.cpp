// Draws the main window's pages and the shared small views from a scripted
// session state, in light and dark, so they can be looked at by hand.
//
//   vt-screens --list
//   vt-screens --page ID [--state NAME] [--records DIR] [--ui-language CODE]
//              [--appearance light|dark|both] [--png FILE]
//
// Pages are the main window's sections by id (captions, history, glossary,
// languages, settings, help) and "small-views", a sheet of the shared small
// views and the first-run tiles, and the first-run pages ("onboarding-N":
// tests/tools/screens/OnboardingScreens.h for 1-3, the whole window in
// OnboardingWindowScreens.h for 0, 4 and 5). States are the scripts in
// tests/support/sessions/. Everything runs in a temporary private home, and
// the records folder is a temporary one with sample records and summaries
// unless --records names one. With --png the picture is written and the
// program exits; no display is needed for that.
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/common/ModelDownloadProgress.h"
#include "onboarding/LanguageChoiceTile.h"
#include "onboarding/OnboardingWelcome.h"
#include "onboarding/SignInTile.h"
#include "tools/screens/HelpScreens.h"
#include "tools/screens/HistoryScreens.h"
#include "tools/screens/HomeScreens.h"
#include "tools/screens/LanguagesScreens.h"
#include "tools/screens/OnboardingScreens.h"
#include "tools/screens/OnboardingWindowScreens.h"
#include "session/AppLanguagePreference.h"
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummaryJSON.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "tools/screens/SettingsScreens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

const QString smallViews = QStringLiteral("small-views");
// The records page in four states in a grid (tests/tools/screens/HistoryScreens.h).
const QString historyStates = QStringLiteral("main-history");

QStringList pageIds()
{
    QStringList ids;
    for (const MainSection section : allMainSections)
        ids.append(mainSectionId(section));
    ids.append(smallViews);
    ids.append(home_screens::statesPage);
    ids.append(settings_screens::pageId());
    ids.append(help_screens::pageId());
    ids.append(languages_screens::pageId());
    ids.append(historyStates);
    ids.append(onboarding_window_screens::ids());
    ids.append(onboarding_screens::ids());
    return ids;
}

std::optional<MainSection> sectionOf(const QString& id)
{
    for (const MainSection section : allMainSections) {
        if (mainSectionId(section) == id)
            return section;
    }
    return std::nullopt;
}

class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
};

VTLabel* heading(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textSecondary());
    QFont f = label->font();
    f.setPixelSize(11);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The shared small views in their states, one column.
QWidget* smallViewsSheet()
{
    auto* sheet = new Backdrop;
    sheet->setFixedSize(520, 900);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);

    column->addWidget(heading(QStringLiteral("DOWNLOAD PROGRESS  0 / 0.29 / 0.42 / 0.999 / 1.5 / NaN")));
    auto* bars = new QGridLayout;
    const double values[] = {0, 0.29, 0.42, 0.999, 1.5, std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 6; ++i)
        bars->addWidget(new ModelDownloadProgress(values[i]), i / 3, i % 3, Qt::AlignLeft);
    column->addLayout(bars);

    column->addWidget(heading(QStringLiteral("SEGMENTED PICKER (accessible value = first matching label)")));
    auto* picker = new VTSegmentedPicker(QStringLiteral("Caption size"), {{QStringLiteral("Small"), QStringLiteral("small")},
                                                                           {QStringLiteral("Medium"), QStringLiteral("medium")},
                                                                           {QStringLiteral("Large"), QStringLiteral("large")}});
    picker->setSelection(QStringLiteral("medium"));
    column->addWidget(picker);

    column->addWidget(heading(QStringLiteral("LANGUAGE TILES  selected / unselected / disabled")));
    auto* tiles = new QGridLayout;
    tiles->setSpacing(10);
    tiles->addWidget(new LanguageChoiceTile(QStringLiteral("简体中文"), true), 0, 0);
    tiles->addWidget(new LanguageChoiceTile(QStringLiteral("English"), false), 0, 1);
    auto* disabled = new LanguageChoiceTile(QStringLiteral("日本語"), false);
    disabled->setEnabled(false);
    tiles->addWidget(disabled, 1, 0);
    tiles->addWidget(new LanguageChoiceTile(QStringLiteral("한국어"), false), 1, 1);
    column->addLayout(tiles);

    column->addWidget(heading(QStringLiteral("SIGN-IN TILES  enabled / disabled")));
    column->addWidget(new SignInTile(QStringLiteral("name@example.com"), QStringLiteral("envelope")));
    auto* signInOff = new SignInTile(QStringLiteral("Google"), QStringLiteral("globe"));
    signInOff->setEnabled(false);
    column->addWidget(signInOff);

    column->addWidget(heading(QStringLiteral("WELCOME")));
    column->addWidget(new OnboardingWelcome(
        QStringLiteral("Audio is transcribed on this computer and never uploaded. (The first-run window passes its "
                       "own privacy text.)")));
    column->addStretch();
    return sheet;
}

QWidget* pane(const QString& page, CaptionState& state, VTAppearanceMode mode)
{
    QWidget* widget = nullptr;
    static std::vector<std::shared_ptr<void>> historyFolders; // kept until exit
    static std::vector<std::shared_ptr<void>> onboardingSessions; // kept until exit
    if (page == smallViews) {
        widget = smallViewsSheet();
    } else if (page == home_screens::statesPage) {
        static std::vector<std::shared_ptr<void>> homeSessions; // kept until exit
        widget = home_screens::sheet(homeSessions);
    } else if (page == historyStates) {
        widget = history_screens::sheet(historyFolders);
        if (!widget)
            widget = new Backdrop;
    } else if (QWidget* onboarding = onboarding_screens::sheet(page, state)) {
        widget = onboarding;
    } else if (QWidget* onboardingWindow = onboarding_window_screens::sheet(page, onboardingSessions)) {
        widget = onboardingWindow;
    } else if (page == help_screens::pageId()) {
        widget = help_screens::frame(state);
    } else {
        auto* view = new MainWindowView(state);
        view->setFixedSize(960, 620);
        widget = view;
    }
    VTAppearance::force(widget, mode);
    return widget;
}

// Two records with a summary beside the first, as the records folder holds them.
bool writeSampleRecords(const QString& folder)
{
    const QDir dir(folder);
    const QString first = QStringLiteral("2026-12-14 09-30 Weekly sync.md");
    const QString second = QStringLiteral("2026-12-11 15-00 Design review.md");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    if (!write(dir.filePath(first), "# Weekly sync\n\n**[00:00]** Good morning, everyone.\n> 大家早上好。\n") ||
        !write(dir.filePath(second), "# Design review\n\n**[00:00]** Let's look at the mock-ups.\n> 我们来看看设计稿。\n"))
        return false;
    MeetingSummaryDocument document;
    document.recordID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    document.transcriptFileName = first;
    document.content.overview.append({QStringLiteral("b1"), QStringLiteral("每周同步：发布计划与第三季度数字。"), {}});
    document.updatedAt = QDateTime::currentDateTimeUtc();
    document.isFinal = true;
    document.status = MeetingSummaryStatus::finished;
    const std::optional<QByteArray> json = SummaryJSON::write(document);
    return json && dir.mkpath(QStringLiteral(".vantorel-summaries")) &&
           write(dir.filePath(QStringLiteral(".vantorel-summaries/") + document.recordID + QStringLiteral(".json")), *json);
}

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
    parser.addOption({QStringLiteral("appearance"), QStringLiteral("light, dark or both (default)."),
                      QStringLiteral("MODE"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("png"), QStringLiteral("Render to FILE and exit."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("ui-language"), QStringLiteral("Draw in this UI language (zh-Hans, en, …)."),
                      QStringLiteral("CODE")});
    parser.process(app);

    if (parser.isSet(QStringLiteral("list"))) {
        std::printf("pages: %s\nstates: %s\n", qPrintable(pageIds().join(QLatin1Char(' '))),
                    qPrintable(ScriptedSession::sampleNames().join(QLatin1Char(' '))));
        return 0;
    }
    if (!pageIds().contains(parser.value(QStringLiteral("page")))) {
        std::fprintf(stderr, "--page must be one of: %s\n", qPrintable(pageIds().join(QStringLiteral(", "))));
        return 2;
    }
    const QString page =
        languages_screens::sectionPage(settings_screens::sectionPage(parser.value(QStringLiteral("page"))));
    const QString stateName = parser.value(QStringLiteral("state"));
    if (!ScriptedSession::sampleNames().contains(stateName)) {
        std::fprintf(stderr, "--state must be one of: %s\n",
                     qPrintable(ScriptedSession::sampleNames().join(QStringLiteral(", "))));
        return 2;
    }
    const QString which = parser.value(QStringLiteral("appearance"));
    if (which != QLatin1String("light") && which != QLatin1String("dark") && which != QLatin1String("both")) {
        std::fprintf(stderr, "--appearance must be light, dark or both\n");
        return 2;
    }
    const bool toPng = parser.isSet(QStringLiteral("png"));
    const QString png = parser.value(QStringLiteral("png"));
    if (toPng && (png.isEmpty() || !QFileInfo(png).absoluteDir().exists() || QFileInfo(png).isDir())) {
        std::fprintf(stderr, "--png needs a file name in an existing folder\n");
        return 2;
    }

    QTemporaryDir sampleRecords;
    QString records = parser.value(QStringLiteral("records"));
    if (records.isEmpty()) {
        if (!sampleRecords.isValid() || !writeSampleRecords(sampleRecords.path())) {
            std::fprintf(stderr, "cannot write the sample records\n");
            return 1;
        }
        records = sampleRecords.path();
    } else if (!QFileInfo(records).isDir()) {
        std::fprintf(stderr, "--records must name a folder\n");
        return 2;
    }

    home_screens::useRecords(records, parser.value(QStringLiteral("records")).isEmpty());
    std::unique_ptr<ScriptedSession> session;
    QJsonObject settingsScene;
    QJsonObject languagesScene;
    try {
        QFile file(ScriptedSession::samplePath(stateName));
        file.open(QIODevice::ReadOnly);
        QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("transcriptDir"), records);
        if (parser.isSet(QStringLiteral("ui-language")))
            preferences.insert(QStringLiteral("uiLanguage"), parser.value(QStringLiteral("ui-language")));
        script.insert(QStringLiteral("preferences"), preferences);
        settingsScene = script.value(QStringLiteral("settingsPage")).toObject();
        languagesScene = script.value(QStringLiteral("languagesPage")).toObject();
        session = std::make_unique<ScriptedSession>(script);
        if (script.value(QStringLiteral("modelCatalogue")).toString() == QLatin1String("unreachable"))
            session->models().catalogueReachable = false;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (const std::optional<MainSection> section = sectionOf(page))
        session->state().setMainSection(*section);
    if (sectionOf(page) == MainSection::languages)
        languages_screens::prepare(*session);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantorel screens"));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        if (which == QLatin1String("both") || which == VTAppearance::name(mode))
            row->addWidget(pane(page, session->state(), mode));
    }
    window.show();
    QApplication::processEvents();
    home_screens::settle(window);
    settings_screens::apply(settingsScene, window, session->state(), records, home);
    languages_screens::settle(window);
    languages_screens::apply(languagesScene, session->state(), window);
    if (!toPng)
        return app.exec();
    QApplication::processEvents();
    // No control is focused: a ring would only mark where activation put the focus.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    QImage picture = window.grab().toImage();
    settings_screens::paintAlerts(picture, window);
    languages_screens::paintMenus(picture, window);
    if (!picture.save(png, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }
    return 0;
}
