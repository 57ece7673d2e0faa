#pragma once
// What the session captures audio through: the system-audio tap, or a fake in tests.
#include "pipeline/audio/AudioFormat.h"

#include <functional>
#include <qcoro/qcorotask.h>

#include <QString>

class CaptureSource {
public:
    using IOBlock = std::function<void(const AudioBufferList& buffers, const AudioFormat& format)>;
    // What a throw-away capture showed about the permission to capture.
    enum class PermissionEvidence {
        verified,    // a sound arrived
        unconfirmed, // capture started, only silence arrived
        failed,      // capture could not start
    };

    virtual ~CaptureSource() = default;
    // Starts capturing; `ioBlock` gets every buffer on the capture thread.
    // Throws (a translated message) when capture cannot start.
    virtual QCoro::Task<> start(IOBlock ioBlock) = 0;
    // Stops at once; safe in any state.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // True once the sound server or the stream went away under a running capture.
    virtual bool isInterrupted() const = 0;
    // Called on the main thread while capture runs: the default output device
    // changed; capture was interrupted (with a translated text).
    virtual void setEventHandlers(std::function<void()> onDefaultDeviceChanged,
                                  std::function<void(const QString& text)> onInterrupted) = 0;
    // Tries a throw-away capture without disturbing a running one.
    virtual QCoro::Task<PermissionEvidence> probePermission() = 0;
};
