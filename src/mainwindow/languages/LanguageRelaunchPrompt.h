#pragma once
// The offer to restart after a change of the UI language. The page's own texts
// switch at once; what the toolkit draws (file dialogs, standard buttons)
// follows the language the process started in.
//
// From its construction on, every change of the session's `uiLanguage` while
// the page is visible presents the alert titled "重新启动以完成语言切换" when
// the new language needs a restart, and withdraws a pending one when it does
// not (a change back to the running language, from any window). Dismissing
// the alert by any button clears it.
//
// Its form is chosen when it is shown: while captions are live or the last
// session's final transcript or summary is still being produced it only says
// the change waits for the next start ("好"); otherwise it offers
// "立即重新启动" (start a new instance, then the application's normal quit)
// and "稍后". A new instance that cannot be started is reported in a message.
// Main thread.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CaptionState;
class QMessageBox;
class QWidget;

class LanguageRelaunchPrompt : public QObject {
    Q_OBJECT
public:
    // A child of `page`; its alerts are children of the page's window.
    LanguageRelaunchPrompt(CaptionState& state, QWidget* page);
    ~LanguageRelaunchPrompt() override;

    // The alert is presented.
    bool showing() const;
    // The presented alert, if any.
    QMessageBox* alert() const;
    // The message that a new instance could not be started, while shown.
    QMessageBox* failureMessage() const;

    // The application's normal quit (the shell's quit path, which stops and
    // waits as quitting always does). The application sets it at start; unset,
    // the event loop is left with status 0.
    static void setQuitAction(std::function<void()> quit);

    // Test seams: how a new instance is started (AppRelauncher by default) and
    // the language this process runs in (AppLanguagePreference's by default).
    void setLauncherForTesting(std::function<bool()> launch) { m_launch = std::move(launch); }
    void setProcessLanguageForTesting(const QString& language) { m_processLanguage = language; }

private:
    void languageChanged();
    void present();
    void withdraw();
    void relaunch();
    void reportFailure();
    bool offersRelaunch() const;
    QString processLanguage() const;

    CaptionState& m_state;
    QPointer<QWidget> m_page;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_failure;
    std::function<bool()> m_launch;
    std::optional<QString> m_processLanguage;
};
