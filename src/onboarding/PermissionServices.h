#pragma once
// What the permissions page asks of the rest of the system, as functions so
// that tests can answer instead: the system-audio probe, whether the desktop
// lets us listen to keys, the global hotkey's reinstall and display, and the
// hint panel.
#include "pipeline/audio/SystemAudioTap.h"

#include <QString>

#include <functional>

class PermissionDropHelper;

struct PermissionServices {
    // A throw-away capture off the main thread (SystemAudioTap's probe).
    std::function<QCoro::Task<SystemAudioTap::PermissionProbe>()> probeAudio;
    // Whether the double tap can listen (an X11 session with XInput2).
    std::function<bool()> inputMonitoringGranted;
    // The hotkey's own request; on Linux it only answers, it opens nothing.
    std::function<bool()> requestInputMonitoring;
    std::function<void()> reinstallHotkey;
    // The key combination as the hotkey settings show it.
    std::function<QString()> comboDisplay;
    PermissionDropHelper* hints = nullptr;

    // The real ones: SystemAudioTap, GlobalHotkey and PermissionDropHelper::shared().
    static PermissionServices live();
};
