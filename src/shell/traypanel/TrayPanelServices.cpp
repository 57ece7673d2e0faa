/*
 * Fills each unset member of a TrayPanelServices with the process's own implementation and leaves
 * every member already set as given, so a test can replace any single one. The device source and
 * the caption window are function-local statics, built on the first call that needs them and kept
 * until the process ends.
 */
#include "shell/traypanel/TrayPanelServices.h"

#include "shell/AppDelegate.h"
#include "shell/GlobalHotkey.h"
#include "shell/ShellLog.h"
#include "shell/UpdaterController.h"
#include "shell/traypanel/OutputDeviceSource.h"
#include "shell/traypanel/PanelCaptionWindow.h"
#include "surfaces/panel/CaptionPanelController.h"

#include <QCoreApplication>

TrayPanelServices TrayPanelServices::standard(TrayPanelServices s)
{
    // Only the first call that finds `devices` unset constructs the static; every later call hands
    // out the same object.
    if (!s.devices) {
        static SoundServerOutputDevices devices;
        s.devices = &devices;
    }
    if (!s.captionWindow) {
        static PanelCaptionWindow window(CaptionPanelController::shared());
        s.captionWindow = &window;
    }
    if (!s.hotkeyAvailable)
        s.hotkeyAvailable = &GlobalHotkey::available;
    if (!s.hotkeyMode)
        s.hotkeyMode = &GlobalHotkey::effectiveMode;
    if (!s.comboDisplay)
        s.comboDisplay = &GlobalHotkey::comboDisplay;
    if (!s.doubleTapDisplay)
        s.doubleTapDisplay = &GlobalHotkey::doubleTapDisplay;
    if (!s.portalTrigger)
        s.portalTrigger = &GlobalHotkey::portalTrigger;
    if (!s.hotkeyRevision)
        s.hotkeyRevision = &GlobalHotkey::displayRevision();
    if (!s.enter)
        s.enter = [](std::optional<MainSection> section) { AppDelegate::enter(section); };
    if (!s.dismissMenu)
        s.dismissMenu = &AppDelegate::dismissMenuBarPopup;
    // An X11 client has no application-wide activation: the window a command
    // opens raises and activates itself (AppDelegate::enter).
    if (!s.activateApp)
        s.activateApp = [] {};
    if (!s.checkForUpdates)
        s.checkForUpdates = [] { UpdaterController::shared().checkForUpdates(); };
    // Without a quit path from main(), quitting ends the event loop with exit code 0 at once.
    if (!s.requestQuit)
        s.requestQuit = [] {
            qCInfo(lcShell) << "no quit path set: ending now";
            QCoreApplication::exit(0);
        };
    return s;
}
