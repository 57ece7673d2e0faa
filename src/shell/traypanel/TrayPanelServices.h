#pragma once
// What the tray panel calls outside the caption session. standard() gives the
// process's own (sound server, caption panel controller, global hotkey,
// application delegate, update stand-in); tests replace single members.
#include "foundation/MainSection.h"
#include "shell/HotkeySettings.h"

#include <functional>
#include <optional>

class CaptionWindowControl;
class HotkeyDisplayRevision;
class OutputDeviceSource;
class QString;

struct TrayPanelServices {
    OutputDeviceSource* devices = nullptr;
    CaptionWindowControl* captionWindow = nullptr;
    std::function<bool()> hotkeyAvailable;
    std::function<HotkeyMode()> hotkeyMode;
    std::function<QString()> comboDisplay;
    std::function<QString()> doubleTapDisplay;
    // The trigger of a shortcut bound through the desktop's portal; may be unset.
    std::function<QString()> portalTrigger;
    HotkeyDisplayRevision* hotkeyRevision = nullptr;
    std::function<void(std::optional<MainSection>)> enter;
    std::function<void()> dismissMenu;
    std::function<void()> activateApp;
    std::function<void()> checkForUpdates;
    // The application's quit path (QuitController); set by main().
    std::function<void()> requestQuit;

    // Every member that is unset gets the process's own; `devices` and
    // `captionWindow` live for the whole process.
    static TrayPanelServices standard(TrayPanelServices given);
};
