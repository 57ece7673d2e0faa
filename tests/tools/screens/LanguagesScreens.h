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
//   "openAddMenu": true  the add menu is open (drawn onto the picture under
//                        its button)
// A script with "modelCatalogue": "unreachable" lists only installed models,
// as when the catalogue host cannot be reached.
#include "mainwindow/languages/LanguagesView.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"

#include "foundation/ui/VTButton.h"

#include <QApplication>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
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
inline void apply(const QJsonObject& scene, CaptionState& state, QWidget& window)
{
    const QString code = scene.value(QStringLiteral("uiLanguage")).toString();
    if (!code.isEmpty()) {
        state.setUiLanguage(code);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    if (scene.value(QStringLiteral("openAddMenu")).toBool()) {
        for (LanguagesView* page : window.findChildren<LanguagesView*>())
            page->addMenu()->popup(page->addButton()->mapToGlobal(QPoint(0, page->addButton()->height())));
        QApplication::processEvents();
    }
}

// An open add menu is a window of its own: drawn onto the picture under its button.
inline void paintMenus(QImage& picture, QWidget& window)
{
    QPainter painter(&picture);
    for (LanguagesView* page : window.findChildren<LanguagesView*>()) {
        QMenu* menu = page->addMenu();
        if (!menu->isVisible())
            continue;
        const QPixmap shot = menu->grab();
        const QPoint at = page->addButton()->mapTo(&window, QPoint(0, page->addButton()->height() + 2));
        painter.fillRect(QRect(at, shot.size()).adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, shot);
    }
}

} // namespace languages_screens
