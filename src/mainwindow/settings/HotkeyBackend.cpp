/*
 * Fills each of the backend's ten members with the matching part of GlobalHotkey. revision takes
 * the address of the object that displayRevision() returns by reference, so the backend points at
 * that object without owning it.
 */
#include "mainwindow/settings/HotkeyBackend.h"

#include "shell/GlobalHotkey.h"

HotkeyBackend HotkeyBackend::standard()
{
    HotkeyBackend backend;
    backend.reinstall = &GlobalHotkey::reinstall;
    backend.comboDisplay = &GlobalHotkey::comboDisplay;
    backend.doubleTapDisplay = &GlobalHotkey::doubleTapDisplay;
    backend.inputMonitoringGranted = &GlobalHotkey::inputMonitoringGranted;
    backend.requestInputMonitoring = &GlobalHotkey::requestInputMonitoring;
    backend.effectiveMode = &GlobalHotkey::effectiveMode;
    backend.lastRegisterError = &GlobalHotkey::lastRegisterError;
    backend.available = &GlobalHotkey::available;
    backend.portalTrigger = &GlobalHotkey::portalTrigger;
    backend.revision = &GlobalHotkey::displayRevision();
    return backend;
}
