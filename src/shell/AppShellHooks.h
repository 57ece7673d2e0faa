#pragma once
// The session's way to the main window: AppDelegate::enter.
#include "session/ports/ShellHooks.h"

class AppShellHooks final : public ShellHooks {
public:
    void openMainWindow(MainSection section) override;
    void openPrivacySettings(const QString& pane) override;
};
