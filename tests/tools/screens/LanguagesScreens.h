#pragma once
// The languages page's scene for vt-screens ("--page main-languages", or the
// section "languages"). Header-only: every .cpp in tests/tools is a program of
// its own.
//
// The page always lists three meeting languages, one per model state: en_US
// installed, ja_JP downloading (42 %) and ko_KR needing its model; German,
// French and Spanish are offered besides. A state script may carry
// "languagesPage" with what happens once the page is shown:
//   "uiLanguage": "en"   the UI language changes to this code (the page redraws
//                        in it, and another language family raises the
//                        relaunch prompt)
#include "mainwindow/languages/LanguagesView.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QJsonObject>
#include <QWidget>

namespace languages_screens {

inline QString pageId()
{
    return QStringLiteral("main-languages");
}
inline QString sectionPage(const QString& page)
{
    return page == pageId() ? QStringLiteral("languages") : page;
}

// Before the window is built.
inline void prepare(ScriptedSession& session)
{
    session.models().installed = {QStringLiteral("en_us")};
    session.models().supported = {QStringLiteral("de_de"), QStringLiteral("es_es"), QStringLiteral("fr_fr"),
                                  QStringLiteral("ja_jp"), QStringLiteral("ko_kr")};
    CaptionState& state = session.state();
    state.setMeetingLocales({QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("ko_KR")});
    state.setModelProgressEntry(QStringLiteral("ja_JP"), 0.42);
}

// Waits until every languages page in `window` has loaded its locales.
inline void settle(QWidget& window)
{
    const auto ready = [&] {
        for (LanguagesView* page : window.findChildren<LanguagesView*>()) {
            if (page->completedLoads() == 0)
                return false;
        }
        return true;
    };
    waitUntil(ready, std::chrono::seconds(10));
    QApplication::processEvents();
}

// Once the window is shown.
inline void apply(const QJsonObject& scene, CaptionState& state)
{
    const QString code = scene.value(QStringLiteral("uiLanguage")).toString();
    if (code.isEmpty())
        return;
    state.setUiLanguage(code);
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace languages_screens
