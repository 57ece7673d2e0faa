#pragma once
// A main window over a scripted session, shown and active, for the window tests.
#include "foundation/ui/DesignTestSupport.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowView.h"
#include "support/ScriptedSession.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <memory>

namespace mainwindow_test {

struct OpenWindow {
    explicit OpenWindow(const QJsonObject& script = {}, MainWindowActions actions = {})
        : session(std::make_unique<ScriptedSession>(inZhHans(script)))
        , window(std::make_unique<MainWindow>(session->state(), std::move(actions)))
    {
        active = design_test::activate(window.get());
    }

    // The texts as written, unless the script asks for a language.
    static QJsonObject inZhHans(QJsonObject script)
    {
        QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
        if (!preferences.contains(QStringLiteral("uiLanguage")))
            preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
        script.insert(QStringLiteral("preferences"), preferences);
        return script;
    }

    CaptionState& state() { return session->state(); }
    MainWindowView& view() { return *window->view(); }

    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<MainWindow> window;
    bool active = false;
};

// Lets pages replaced by a section change go.
inline void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace mainwindow_test
