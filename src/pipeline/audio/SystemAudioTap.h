#pragma once
// Capture of everything the system plays: a record stream named "Vantorel-Tap"
// on the monitor source of the server's default sink, opened by the client
// "Vantorel" on libpulse's threaded main loop (see MonitorCapture).
//
// Captured audio is copied out of the server's buffer on the libpulse thread
// and handed, buffer by buffer and in order, to the IO block on a serial thread
// of our own named "audio-tap". The block never runs on the libpulse thread or
// the owner's thread, never after stop() returned, and must not call start()
// or stop().
//
// The tap lives on the main thread (or another thread that runs a Qt event
// loop): start(), stop() and the destructor are called there, and the
// callbacks below are delivered there, only while the tap runs. Nothing here
// blocks that thread on the sound server: every step that waits for the server
// runs on a worker thread.
#include "foundation/Generation.h"
#include "pipeline/audio/AudioFormat.h"
#include "pipeline/audio/MonitorCapture.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

template<typename T>
class SettleOnce;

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
    static constexpr int requestedSampleRate = MonitorCapture::requestedSampleRate;
    static constexpr int requestedChannels = MonitorCapture::requestedChannels;
    // How long the probe waits for a sound.
    static constexpr std::chrono::milliseconds probeWait{2000};
    // The longest a start (all of its steps together) waits for the server.
    static constexpr std::chrono::milliseconds startTimeout{5000};

    // `watchesDevice`: whether a running tap reports changes of the default sink.
    explicit SystemAudioTap(bool watchesDevice = true, QObject* parent = nullptr);
    // stop(). Safe while a start is pending: that start ends without an error
    // and what it opened is closed once the server has answered.
    ~SystemAudioTap() override;

    // Starts capturing into `ioBlock`, setting up on a worker thread; the task
    // ends once the tap runs. Throws AudioTapError at the co_await when capture
    // cannot start (after at most startTimeout of waiting for the server);
    // nothing is then left open and the next start begins afresh. A stop() or
    // the tap's destruction meanwhile ends it without an error, the tap not
    // running. Does nothing while already running (the first block stays); a
    // start while another is pending waits for that one and adds nothing.
    QCoro::Task<> start(IOBlock ioBlock);

    // Ends the capture: the stream and connection are closed, then every buffer
    // already queued is handed to the IO block before this returns. A pending
    // start is abandoned. Safe in any state; never waits for the server.
    void stop();

    bool isRunning() const { return m_running; }
    // True while a start waits for the server.
    bool isStarting() const { return m_pendingStart != nullptr; }
    // True once the server or the record stream went away under a running tap;
    // stays true until stop().
    bool isInterrupted() const;

    // The format the server granted, read at every start; stop keeps it.
    std::optional<AudioFormat> streamDescription() const { return m_streamDescription; }

    // Called when the server's default sink changes while the tap runs.
    std::function<void()> onDefaultDeviceChanged;
    // Called once when the server or the record stream goes away while the tap
    // runs, with a finished, translated text. The tap stays in place (nothing
    // more arrives) until the owner calls stop().
    std::function<void(const QString& text)> onInterrupted;

    // What a probe found; `reason` says why capture could not start (the
    // finished, translated text of the AudioTapError) and is empty otherwise.
    struct PermissionProbe {
        PermissionEvidence evidence = PermissionEvidence::failed;
        QString reason;
    };

    // Tries a throw-away capture on a worker thread: verified as soon as a
    // sound arrives, unconfirmed after probeWait of silence, failed when
    // capture cannot start. Never blocks the caller's thread.
    static QCoro::Task<PermissionEvidence> probePermission();
    // The same probe, with the reason of a failure.
    static QCoro::Task<PermissionProbe> probePermissionWithReason();

    // Whether any buffer holds a finite float sample of magnitude above 1e-6,
    // reading every buffer as 32-bit floats.
    static bool containsSound(const AudioBufferList& buffers);

    // Test seam: how a start opens its capture, on a worker thread (by
    // default MonitorCapture::open within startTimeout). Set before start().
    using CaptureOpener = std::function<std::shared_ptr<MonitorCapture>(MonitorCapture::Block block, bool watchesDevice)>;
    void setCaptureOpener(CaptureOpener opener) { m_openCapture = std::move(opener); }

private:
    static PermissionProbe probePermissionBlocking();
    void goLive(std::shared_ptr<MonitorCapture> capture, quint64 run);

    const bool m_watchesDevice;
    bool m_running = false;
    // Advanced by stop(): results and callbacks of an earlier run are dropped.
    Generation m_generation;
    std::shared_ptr<SettleOnce<void>> m_pendingStart; // set while a start waits
    std::optional<AudioFormat> m_streamDescription;
    CaptureOpener m_openCapture;
    // The running capture. Others may hold it a little longer (the finished
    // start's future keeps its result until its watcher is deleted): stop()
    // closes it, whoever still holds it.
    std::shared_ptr<MonitorCapture> m_capture;
};
