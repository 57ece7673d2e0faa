#pragma once
// The pictures vt-screens draws, as a library: the main window's pages and the
// shared small views built from a scripted session state, in light, dark or
// both side by side, shown and settled as the application shows them. Tests
// run checks over the same scenes. Header-only: every .cpp in tests/tools is a
// program of its own.
//
// Pages are the main window's sections by id (captions, history, glossary,
// languages, settings, help), "small-views" (a sheet of the shared small views
// and the first-run tiles), the sheets of HomeScreens.h, SettingsScreens.h,
// HelpScreens.h, LanguagesScreens.h and HistoryScreens.h (with the rename
// dialog), and the first-run pages ("onboarding-N": OnboardingScreens.h for
// 1-3, the whole window in OnboardingWindowScreens.h for 0, 4 and 5). States
// are the scripts in tests/support/sessions/.
#include "foundation/L10n.h"
#include "foundation/MainSection.h"
#include "foundation/UILang.h"
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTSegmentedPicker.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/records/page/HistoryView.h"
#include "onboarding/LanguageChoiceTile.h"
#include "onboarding/OnboardingWelcome.h"
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummaryJSON.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "tools/screens/HelpScreens.h"
#include "tools/screens/HistoryScreens.h"
#include "tools/screens/HomeScreens.h"
#include "tools/screens/LanguagesScreens.h"
#include "tools/screens/OnboardingScreens.h"
#include "tools/screens/OnboardingWindowScreens.h"
#include "tools/screens/SettingsScreens.h"
#include "views/ModelDownloadProgress.h"
#include "views/SignInTile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace screens {

inline const QString smallViews = QStringLiteral("small-views");
// The records page in four states in a grid (HistoryScreens.h).
inline const QString historyStates = QStringLiteral("main-history");

inline QStringList pageIds()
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
    ids.append(history_screens::renamePage);
    ids.append(onboarding_window_screens::ids());
    ids.append(onboarding_screens::ids());
    return ids;
}

inline std::optional<MainSection> sectionOf(const QString& id)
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

inline VTLabel* heading(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textSecondary());
    QFont f = label->font();
    f.setPixelSize(11);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The shared small views in their states, one column.
inline QWidget* smallViewsSheet()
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

// One appearance of `page`. What it draws from is kept in `keep`.
inline QWidget* pane(const QString& page, CaptionState& state, VTAppearanceMode mode,
                     std::vector<std::shared_ptr<void>>& keep)
{
    QWidget* widget = nullptr;
    if (page == smallViews) {
        widget = smallViewsSheet();
    } else if (page == home_screens::statesPage) {
        widget = home_screens::sheet(keep);
    } else if (page == historyStates) {
        widget = history_screens::sheet(keep);
        if (!widget)
            widget = new Backdrop;
    } else if (page == history_screens::renamePage) {
        widget = history_screens::renameSheet();
    } else if (QWidget* onboarding = onboarding_screens::sheet(page, state)) {
        widget = onboarding;
    } else if (QWidget* onboardingWindow = onboarding_window_screens::sheet(page, keep)) {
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
inline bool writeSampleRecords(const QString& folder)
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

// Waits until every records page shown has loaded its records.
inline void settleRecords(QWidget& window)
{
    for (HistoryView* view : window.findChildren<HistoryView*>())
        QCoro::waitFor(view->model().reload());
    QApplication::processEvents();
}

struct Request {
    QString page;
    QString state = QStringLiteral("running");
    QString appearance = QStringLiteral("both"); // light, dark or both
    QString records;    // the records folder; empty: a temporary one with samples
    QString uiLanguage; // empty: the one the state's script names
};

// The views of a request, shown and settled. Throws std::runtime_error when
// the page, the state or the records cannot be had.
class Scene {
public:
    Scene(const Request& request, const TempHome& home) : m_localeBefore(QLocale())
    {
        const QString page = languages_screens::sectionPage(settings_screens::sectionPage(request.page));
        if (!pageIds().contains(request.page))
            throw std::runtime_error("no page " + request.page.toStdString());
        if (!ScriptedSession::sampleNames().contains(request.state))
            throw std::runtime_error("no state " + request.state.toStdString());
        QString records = request.records;
        if (records.isEmpty()) {
            if (!m_sampleRecords.isValid() || !writeSampleRecords(m_sampleRecords.path()))
                throw std::runtime_error("cannot write the sample records");
            records = m_sampleRecords.path();
        }
        home_screens::useRecords(records, request.records.isEmpty());

        QFile file(ScriptedSession::samplePath(request.state));
        file.open(QIODevice::ReadOnly);
        QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        preferences.insert(QStringLiteral("transcriptDir"), records);
        script.insert(QStringLiteral("preferences"), preferences);
        // Every session of the scene shows the requested language.
        const QString language = request.uiLanguage.isEmpty()
                                     ? preferences.value(QStringLiteral("uiLanguage")).toString()
                                     : request.uiLanguage;
        ScriptedSession::overrideUiLanguage(request.uiLanguage);
        // Dates and numbers follow the UI language, as in the application
        // once a language is chosen.
        if (const std::optional<UILang> row = UILang::find(language))
            QLocale::setDefault(QLocale(row->locale));
        m_session = std::make_unique<ScriptedSession>(script);
        if (script.value(QStringLiteral("modelCatalogue")).toString() == QLatin1String("unreachable"))
            m_session->models().catalogueReachable = false;

        if (const std::optional<MainSection> section = sectionOf(page))
            m_session->state().setMainSection(*section);
        if (sectionOf(page) == MainSection::languages)
            languages_screens::prepare(*m_session);

        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Vantorel screens"));
        auto* row = new QHBoxLayout(m_window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
            if (request.appearance == QLatin1String("both") || request.appearance == VTAppearance::name(mode))
                row->addWidget(pane(page, m_session->state(), mode, m_keep));
        }
        m_window->show();
        QApplication::processEvents();
        home_screens::settle(*m_window);
        settleRecords(*m_window);
        settings_screens::apply(script.value(QStringLiteral("settingsPage")).toObject(), *m_window,
                                m_session->state(), records, home);
        languages_screens::settle(*m_window);
        languages_screens::apply(script.value(QStringLiteral("languagesPage")).toObject(), m_session->state(),
                                 *m_window);
        QApplication::processEvents();
        // No control is focused: a ring would only mark where activation put the focus.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QApplication::processEvents();
    }

    ~Scene()
    {
        m_window.reset();
        m_keep.clear();
        m_session.reset();
        ScriptedSession::overrideUiLanguage({});
        QLocale::setDefault(m_localeBefore);
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    QWidget& window() { return *m_window; }
    CaptionState& state() { return m_session->state(); }

private:
    QLocale m_localeBefore;
    QTemporaryDir m_sampleRecords;
    std::unique_ptr<ScriptedSession> m_session;
    std::vector<std::shared_ptr<void>> m_keep;
    std::unique_ptr<QWidget> m_window;
};

} // namespace screens
