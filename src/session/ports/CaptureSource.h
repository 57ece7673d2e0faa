#pragma once
// What the session captures audio through: the system-audio tap, or a fake in tests.
#include "pipeline/audio/AudioFormat.h"

#include <functional>
#include <qcoro/qcorotask.h>

class CaptureSource {
public:
    using IOBlock = std::function<void(const AudioBufferList& buffers, const AudioFormat& format)>;

    virtual ~CaptureSource() = default;
    // Starts capturing; `ioBlock` gets every buffer on the capture thread.
    // Throws (a translated message) when capture cannot start.
    virtual QCoro::Task<> start(IOBlock ioBlock) = 0;
    // Stops at once; safe in any state.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
