#pragma once
// The last first-run page: an example caption in the chosen target language,
// display and surface; how captions are started (the hotkey in bold, following
// hotkey changes) and where the meeting language and the glossary change; and
// "现在就试一下（开始字幕）", which ends the first run without the main window and
// starts captions. While signed out that button is disabled and a warning row
// offers "去登录" (signInRequested). Main thread.
#include <QPointer>
#include <QWidget>

#include <functional>

class CaptionState;
class HomeCaptionPreview;
class HomeSymbolButton;
class VTButton;
class VTLabel;

class OnboardingReadyPage : public QWidget {
    Q_OBJECT
public:
    // `finish(openMain)` ends the first run.
    OnboardingReadyPage(CaptionState& state, std::function<void(bool openMain)> finish, QWidget* parent = nullptr);

    // The start hint's Markdown source: the hotkey in force
    // (GlobalHotkey::inForceDisplay()) escaped so that it shows as typed, in
    // bold; where there is none (a Wayland session without a bound shortcut)
    // the command to bind in the desktop's shortcut settings instead.
    static QString startHintMarkdown(const QString& inForce);

    // The controls, for tests and the rendering tool.
    VTLabel* title() const { return m_title; }
    HomeCaptionPreview* preview() const { return m_preview; }
    VTLabel* startHint() const { return m_startHint; }
    VTLabel* secondHint() const { return m_secondHint; }
    HomeSymbolButton* tryButton() const { return m_try; }
    QWidget* warningRow() const { return m_warningRow; }
    VTLabel* warningText() const { return m_warning; }
    VTButton* signInButton() const { return m_signIn; }

Q_SIGNALS:
    void signInRequested();

private:
    void tryNow();
    void retranslate();
    void refresh();
    void refreshPreview();
    void refreshHotkey();

    QPointer<CaptionState> m_state;
    std::function<void(bool)> m_finish;
    VTLabel* m_title = nullptr;
    HomeCaptionPreview* m_preview = nullptr;
    VTLabel* m_startHint = nullptr;
    VTLabel* m_secondHint = nullptr;
    HomeSymbolButton* m_try = nullptr;
    QWidget* m_warningRow = nullptr;
    VTLabel* m_warning = nullptr;
    VTButton* m_signIn = nullptr;
};
