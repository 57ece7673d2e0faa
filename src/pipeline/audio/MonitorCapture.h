#pragma once
// One recording of the monitor source of the server's default sink: a
// connection of its own, the record stream "Vantorel-Tap" on it and the
// "audio-tap" thread that hands the audio on.
//
// open() does every step that waits on the server, so it runs off the main
// thread; goLive() and the destructor run on the owner's thread. Audio that
// arrives between the two is queued and handed on once live. A capture that
// never goes live never calls its block.
#include "pipeline/audio/AudioFormat.h"
#include "pipeline/audio/AudioTapThread.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class PulseConnection;
struct pa_context;
struct pa_stream;

class MonitorCapture {
public:
    using Block = AudioTapThread::Block;

    // The format asked of the server; the server converts to it.
    static constexpr int requestedSampleRate = 16000;
    static constexpr int requestedChannels = 1;
    // Audio comes in pieces of about this length: half the 0.1 s the
    // recogniser takes at a time, so a piece is there when it looks, and the
    // level meter (a level every 0.1 s) still sees every one of its steps.
    // Shorter pieces only wake the libpulse thread more often. The server
    // still sends shorter ones when a player asks the sink for less latency;
    // those are joined to this length before the "audio-tap" thread wakes.
    static constexpr std::chrono::milliseconds fragment{50};
    // At most this much audio waits in the server for us to read it.
    static constexpr std::chrono::milliseconds serverBuffer{2000};

    // Connects, finds the default sink's monitor and starts recording it, all
    // within `timeout`. Blocks on the server: call it off the main thread.
    // Throws AudioTapError; nothing stays open after a failure.
    static std::unique_ptr<MonitorCapture> open(Block block, bool watchesDefaultSink,
                                                std::chrono::milliseconds timeout);

    // close().
    ~MonitorCapture();
    MonitorCapture(const MonitorCapture&) = delete;
    MonitorCapture& operator=(const MonitorCapture&) = delete;

    AudioFormat format() const { return m_format; }

    // Owner's thread: starts handing audio to the block. From now on a change
    // of the default sink calls `defaultSinkChanged` and the loss of the
    // server or the stream calls `interrupted` once with a libpulse status,
    // both on the libpulse thread until close(); either may be empty. What
    // happened since open() is reported too. Throws AudioTapError when the thread cannot start.
    void goLive(std::function<void()> defaultSinkChanged, std::function<void(int status)> interrupted);

    // True once the server or the stream went away while live.
    bool isInterrupted() const { return m_interrupted; }

    // Owner's thread: closes the stream and the connection, then (when live)
    // hands the queued audio to the block and joins the "audio-tap" thread.
    // A goLive() callback already running ends first; after that neither is
    // called again, even while somebody else still holds the capture. Never
    // blocks on the server; safe to call twice. Nothing but the accessors
    // above may follow it.
    void close();

    // Test seam: a capture of no server, with no stream, that goes live
    // without reporting a loss; `format` stands for what a server grants.
    static std::unique_ptr<MonitorCapture> unconnected(Block block, AudioFormat format);
    // Test seam: any thread. Reports the loss of the server the way the
    // libpulse thread does (its lock held); nothing once closed.
    void reportServerLoss(int status);

private:
    MonitorCapture(Block block, bool watchesDefaultSink);

    void openStream();
    void reportInterruption(int status);
    void checkDefaultSink();

    static void streamStateCallback(pa_stream* stream, void* self);
    static void streamReadCallback(pa_stream* stream, size_t bytes, void* self);

    const bool m_watchesDefaultSink;
    std::unique_ptr<PulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
    AudioTapThread m_delivery;
    AudioFormat m_format;
    QString m_defaultSinkName; // libpulse thread once live
    std::function<void()> m_defaultSinkChanged;
    std::function<void(int)> m_interruptedCallback;
    std::atomic<bool> m_live{false};
    std::atomic<bool> m_interrupted{false};
};
