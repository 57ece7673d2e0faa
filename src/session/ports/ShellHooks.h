#pragma once
// What the session asks of the application shell: open the main window on a page,
// open the desktop's privacy settings. The shell registers its implementation;
// until then the session calls this do-nothing base.
#include "foundation/MainSection.h"

#include <QString>

class ShellHooks {
public:
    virtual ~ShellHooks() = default;
    virtual void openMainWindow(MainSection section) { (void)section; }
    // `pane` names the privacy page: "audioCapture", "speechRecognition", "inputMonitoring", "calendars".
    virtual void openPrivacySettings(const QString& pane) { (void)pane; }
};
