#pragma once
// What the hotkey settings use of the application's global hotkey, as
// functions so that tests can stand in for the X server. standard() is
// GlobalHotkey itself.
#include "shell/HotkeySettings.h"

#include <QString>

#include <functional>

class HotkeyDisplayRevision;

struct HotkeyBackend {
    std::function<void()> reinstall;
    std::function<QString()> comboDisplay;
    std::function<QString()> doubleTapDisplay;
    std::function<bool()> inputMonitoringGranted;
    std::function<bool()> requestInputMonitoring;
    std::function<HotkeyMode()> effectiveMode;
    std::function<int()> lastRegisterError;
    // False where no program may register a global hotkey (a Wayland session).
    std::function<bool()> available;
    // The trigger of a shortcut bound through the desktop's portal; may be unset.
    std::function<QString()> portalTrigger;
    HotkeyDisplayRevision* revision = nullptr;

    static HotkeyBackend standard();
};
