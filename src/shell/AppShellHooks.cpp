#include "shell/AppShellHooks.h"

#include "shell/AppDelegate.h"
#include "shell/ShellLog.h"

void AppShellHooks::openMainWindow(MainSection section)
{
    AppDelegate::enter(section);
}

void AppShellHooks::openPrivacySettings(const QString& pane)
{
    // Linux desktops have no per-application privacy pages for these.
    qCInfo(lcShell) << "no privacy settings page for" << pane;
}
