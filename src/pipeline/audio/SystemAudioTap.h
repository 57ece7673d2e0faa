#pragma once
// Capture of everything the system plays: a record stream named "Vantorel-Tap"
// on the monitor source of the server's default sink, opened by the client
// "Vantorel" on libpulse's threaded main loop.
//
// Captured audio is copied out of the server's buffer on the libpulse thread
// and handed, buffer by buffer and in order, to the IO block on a serial thread
// of our own named "audio-tap". The block never runs on the libpulse thread or
// the owner's thread, and must not call start() or stop().
//
// start() and stop() are called from one thread at a time, the owner's; the
// callbacks below are delivered on the thread the tap lives in (the main
// thread for the session's tap) and only while the tap runs.
#include "pipeline/audio/AudioFormat.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class PulseConnection;
struct pa_context;
struct pa_stream;

class SystemAudioTap : public QObject {
    Q_OBJECT
public:
    using IOBlock = std::function<void(const AudioBufferList& buffers, const AudioFormat& format)>;

    enum class PermissionEvidence {
        verified,    // a sound arrived within the wait: capture works
        unconfirmed, // capture started, but only silence arrived
        failed,      // capture could not be started
    };

    // The format asked of the server; the server converts to it.
    static constexpr int requestedSampleRate = 16000;
    static constexpr int requestedChannels = 1;
    // How long the probe waits for a sound.
    static constexpr std::chrono::milliseconds probeWait{2000};

    // `watchesDevice`: whether a running tap reports changes of the default sink.
    explicit SystemAudioTap(bool watchesDevice = true, QObject* parent = nullptr);
    ~SystemAudioTap() override; // stop()

    // Starts capturing into `ioBlock`. Does nothing while already running (the
    // first block stays). Throws AudioTapError or PlainTextError; after a
    // failure nothing is left open and the next start begins afresh.
    void start(IOBlock ioBlock);

    // Ends the capture: the stream and connection are closed, then every buffer
    // already queued is handed to the IO block before this returns. Safe in any
    // state.
    void stop();

    bool isRunning() const { return m_running; }
    // True once the server or the stream went away under a running tap; stays
    // true until stop().
    bool isInterrupted() const { return m_interrupted; }

    // The format the server granted, read at every start; stop keeps it.
    std::optional<AudioFormat> streamDescription() const { return m_streamDescription; }

    // Called when the server's default sink changes while the tap runs.
    std::function<void()> onDefaultDeviceChanged;
    // Called once when the server or the record stream goes away while the tap
    // runs, with a finished, translated text. The tap stays in place (nothing
    // more arrives) until the owner calls stop().
    std::function<void(const QString& text)> onInterrupted;

    // Tries a throw-away capture on a worker thread: verified as soon as a
    // sound arrives, unconfirmed after probeWait of silence, failed when
    // capture cannot start. Never blocks the caller's thread.
    static QCoro::Task<PermissionEvidence> probePermission();

    // Whether any buffer holds a finite float sample of magnitude above 1e-6,
    // reading every buffer as 32-bit floats.
    static bool containsSound(const AudioBufferList& buffers);

private:
    class Worker;

    static PermissionEvidence probePermissionBlocking();
    void startStream(IOBlock ioBlock);
    void reportInterruption(int status);
    void checkDefaultSink(pa_context* context);

    static void streamStateCallback(pa_stream* stream, void* self);
    static void streamReadCallback(pa_stream* stream, size_t bytes, void* self);

    const bool m_watchesDevice;
    bool m_running = false;
    unsigned m_run = 0; // counts starts; callbacks posted by an earlier run are dropped
    std::optional<AudioFormat> m_streamDescription;
    std::unique_ptr<PulseConnection> m_connection;
    pa_stream* m_stream = nullptr;
    std::unique_ptr<Worker> m_worker;
    QString m_defaultSinkName;         // libpulse thread once running
    std::atomic<bool> m_live{false};   // the stream is up; failures now are interruptions
    std::atomic<bool> m_interrupted{false};
};
