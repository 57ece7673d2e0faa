#pragma once
// One command row of the tray panel: its title leading-aligned over the whole
// row. Pressing it first closes the panel when it dismisses the menu, then
// brings the application forward when it activates it, then runs the action.
#include "shell/traypanel/MenuRowButton.h"

#include <functional>

class AccessibleMenuCommand : public MenuRowButton {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> dismissMenu; // AppDelegate::dismissMenuBarPopup
        std::function<void()> activateApp;
    };

    AccessibleMenuCommand(const QString& title, bool activatesApp, bool dismissesMenu, std::function<void()> action,
                          Hooks hooks, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    bool activatesApp() const { return m_activatesApp; }
    bool dismissesMenu() const { return m_dismissesMenu; }

private:
    void run();

    bool m_activatesApp;
    bool m_dismissesMenu;
    std::function<void()> m_action;
    Hooks m_hooks;
};
