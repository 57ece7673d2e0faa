#pragma once
// The open input of a TranscribeEngine: converts each fed buffer to 16 kHz mono
// s16 and pushes it to the current run. Fed from the capture thread (one
// thread at a time); opened and closed by the engine on its own thread. The
// engine shares it with the feeders it hands out, so a feeder that outlives
// the engine still finds it, closed.
//
// A buffer the converter refuses (a format it cannot convert, or a buffer that
// does not match its format) is dropped, counted and logged once per format.
#include "pipeline/audio/AudioFormat.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class AudioConverter;
class TranscribeRun;

class TranscribeInput {
public:
    // Sends further audio to `run` (none: closes), through a new converter.
    void open(std::shared_ptr<TranscribeRun> run);
    void close() { open(nullptr); }
    // Makes the next fed buffer build a new converter.
    void resetConverter();

    // Any thread, one at a time. Drops the buffer when no input is open.
    void feed(const AudioBufferList& buffers, const AudioFormat& sourceFormat);

    // Buffers the run has queued and not decoded yet. Any thread.
    std::size_t pending() const;
    // Buffers refused since the input was made. Any thread.
    quint64 refused() const { return m_refused.load(); }

private:
    void refuse(const AudioFormat& format, const char* why);

    mutable std::mutex m_lock; // guards the members below
    std::shared_ptr<TranscribeRun> m_run;
    std::shared_ptr<AudioConverter> m_converter;
    std::optional<AudioFormat> m_lastRefusedFormat;
    std::atomic<quint64> m_refused{0};
};
