#pragma once
// Stand-ins for what the tray panel calls outside the session: a device list
// (the default follows a choice), a caption window that records its calls,
// and a set of services that does nothing (hotkey: the Ctrl+Alt+K combination).
#include "shell/HotkeyDisplayRevision.h"
#include "shell/traypanel/CaptionWindowControl.h"
#include "shell/traypanel/OutputDeviceSource.h"
#include "shell/traypanel/TrayPanelServices.h"

#include <QStringList>

class FakeOutputDevices final : public OutputDeviceSource {
public:
    AudioDevices::Listing answer;
    QList<uint32_t> chosen;
    // A copy: QCoro moves from whatever co_return names.
    QCoro::Task<AudioDevices::Listing> listing() override { co_return AudioDevices::Listing(answer); }
    QCoro::Task<bool> choose(uint32_t id) override
    {
        chosen.append(id);
        for (const auto& device : answer.devices) {
            if (device.id == id)
                answer.defaultDevice = device;
        }
        co_return true;
    }
};

class FakeCaptionWindow final : public CaptionWindowControl {
public:
    bool shown = false;
    QStringList calls;
    bool visible() const override { return shown; }
    void toggleVisible() override
    {
        calls.append(QStringLiteral("toggle"));
        shown = !shown;
    }
    void show() override
    {
        calls.append(QStringLiteral("show"));
        shown = true;
    }
    void place(bool force) override { calls.append(force ? QStringLiteral("place force") : QStringLiteral("place")); }
};

inline TrayPanelServices inertTrayPanelServices(OutputDeviceSource& devices, CaptionWindowControl& window,
                                                HotkeyDisplayRevision& revision)
{
    TrayPanelServices services;
    services.devices = &devices;
    services.captionWindow = &window;
    services.hotkeyAvailable = [] { return true; };
    services.hotkeyMode = [] { return HotkeyMode::combo; };
    services.comboDisplay = [] { return QStringLiteral("Ctrl+Alt+K"); };
    services.doubleTapDisplay = [] { return QStringLiteral("双击左 Super"); };
    services.hotkeyRevision = &revision;
    services.enter = [](std::optional<MainSection>) {};
    services.dismissMenu = [] {};
    services.activateApp = [] {};
    services.checkForUpdates = [] {};
    services.requestQuit = [] {};
    return services;
}
