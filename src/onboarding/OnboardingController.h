#pragma once
// The first-run window's owner, one per process: show() builds the window
// (540x460, titled "欢迎使用 Vantorel", close button only, centred on the primary
// screen) when there is none, then raises and activates it. Closing the window
// only hides it: the pager keeps its page and typed text, and nothing is
// written, so the next launch shows it again. Finishing stores "onboarded" and
// hides the window, which stays here until setWindow() drops it. Main thread.
#include "onboarding/PermissionServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CaptionState;
class SettingsStore;

class OnboardingController : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 540;
    static constexpr int contentHeight = 460;
    static inline const QString windowName = QStringLiteral("vt-onboarding-window");

    static OnboardingController& shared();

    // Null state or settings: CaptionState::shared() and SettingsStore::standard()
    // when the window is built or finished.
    explicit OnboardingController(CaptionState* state = nullptr, SettingsStore* settings = nullptr,
                                  QObject* parent = nullptr);
    ~OnboardingController() override;

    QWidget* window() const;          // the onboarding window, null when none
    void setWindow(QWidget* window);  // null drops the old window (deleteLater)
    void show();                      // create when none, then raise and activate

    // Discards the window, whatever page it is on and whether or not it was
    // closed, and shows a new one from its first page (the help page's link).
    void rerun();

    // Ends onboarding: "onboarded" = true, the window hidden (and kept), and
    // with `openMain` the main window brought forward on the page it last showed.
    void finish(bool openMain);

    // What the permissions page of a new window uses (the live services by default).
    void setPermissionServices(std::function<PermissionServices()> make) { m_permissions = std::move(make); }

private:
    QWidget* createWindow();

    CaptionState* m_state;
    SettingsStore* m_settings;
    QPointer<QWidget> m_window;
    std::function<PermissionServices()> m_permissions;
};
