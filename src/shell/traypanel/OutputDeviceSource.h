#pragma once
// The output devices the tray panel's switcher offers, and the choice of one.
#include "pipeline/audio/AudioDevices.h"

#include <qcoro/qcorotask.h>

class OutputDeviceSource {
public:
    virtual ~OutputDeviceSource() = default;
    // Every listed device and the default among them; empty when the sound
    // server cannot be asked.
    virtual QCoro::Task<AudioDevices::Listing> listing() = 0;
    // Makes the device the default output; the result is not shown (the next
    // listing shows what the server now uses).
    virtual QCoro::Task<bool> choose(uint32_t id) = 0;
};

// The sound server's devices (AudioDevices).
class SoundServerOutputDevices final : public OutputDeviceSource {
public:
    QCoro::Task<AudioDevices::Listing> listing() override;
    QCoro::Task<bool> choose(uint32_t id) override { return AudioDevices::setDefaultOutputDevice(id); }
};
