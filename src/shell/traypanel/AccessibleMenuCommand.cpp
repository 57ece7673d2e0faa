/*
 * Builds a quiet, leading-aligned menu row whose click calls run(). run() calls the dismiss hook,
 * then the activate hook, then the action, and each is called only when its flag is set and its
 * function is not empty.
 */
#include "shell/traypanel/AccessibleMenuCommand.h"

AccessibleMenuCommand::AccessibleMenuCommand(const QString& title, bool activatesApp, bool dismissesMenu,
                                             std::function<void()> action, Hooks hooks, QWidget* parent)
    : MenuRowButton(Style::Quiet, title, parent)
    , m_activatesApp(activatesApp)
    , m_dismissesMenu(dismissesMenu)
    , m_action(std::move(action))
    , m_hooks(std::move(hooks))
{
    setLeading(true);
    setTitle(title);
    connect(this, &QAbstractButton::clicked, this, &AccessibleMenuCommand::run);
}

void AccessibleMenuCommand::setTitle(const QString& title)
{
    // Keeps the accessible name equal to the visible text every time the title changes.
    setText(title);
    setAccessibleName(title);
}

void AccessibleMenuCommand::run()
{
    if (m_dismissesMenu && m_hooks.dismissMenu)
        m_hooks.dismissMenu();
    if (m_activatesApp && m_hooks.activateApp)
        m_hooks.activateApp();
    if (m_action)
        m_action();
}
