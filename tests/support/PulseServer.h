#pragma once
// A private PulseAudio daemon for one test.
//
//   PulseServer pulse;
//   ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
//
// start() runs `pulseaudio` in the foreground with its own runtime folder (a
// fresh 0700 temporary directory holding the socket), loads a null sink
// "capsink" (description "CaptureSink") and makes it the default, and waits
// until `pactl info` answers. While it runs, PULSE_SERVER and
// PULSE_RUNTIME_PATH of this process point at it, so libpulse in the test,
// and every child started with environment(), talk to this daemon only;
// parallel test processes never share one. stop() asks the daemon to exit and
// kills it when it does not; the variables keep pointing at the dead socket, so
// whatever runs next finds no server. The destructor stops the daemon and
// restores the variables.
//
// Audio for tests: writeSpeech() makes a WAV file with espeak-ng, writeTone() a
// steady tone; play() starts paplay on it.
//
// The null sink renders ahead of time in blocks as long as the lowest latency
// any of its streams asked for (2 s when nothing plays, about 2 s while paplay
// plays with its default latency), and its monitor sends each block when it is
// rendered. A record stream that connects meanwhile gets its first data only
// when the current block runs out: after up to that block's length, whatever
// latency it asks for itself. Wait for captured data before playing, time
// captured audio by its sample count, or play with a short latency (play()'s
// `latencyMsec`) to keep the sink on short blocks, as a sound card is.
//
// pause() stops the daemon with SIGSTOP: it keeps its socket, so clients still
// connect, but it answers nothing until resume().
#include "support/TestProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

class PulseServer {
public:
    static inline const QString defaultSink = QStringLiteral("capsink");

    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False with errorText() when the daemon could not be started.
    bool start();
    // Asks the daemon to exit (pactl exit), kills it after a few seconds.
    // Safe to call twice; the environment keeps pointing at the dead socket.
    void stop();
    bool isRunning() const;
    QString errorText() const { return m_error; }

    QString runtimeDir() const { return m_dir.path(); }
    QString socketPath() const; // <runtimeDir>/native
    QString serverAddress() const { return QStringLiteral("unix:") + socketPath(); }
    // This environment with the daemon's variables set, for child processes.
    QProcessEnvironment environment() const;

    // Runs pactl against this daemon; false when it fails. `output` gets stdout.
    bool pactl(const QStringList& arguments, QString* output = nullptr) const;
    // Loads another null sink; returns the module index.
    std::optional<int> addNullSink(const QString& name, const QString& description) const;
    bool setDefaultSink(const QString& name) const;
    QString defaultSinkName() const;
    // Lines of `pactl list short <what>` ("sinks", "clients", "source-outputs", ...).
    QStringList listShort(const QString& what) const;

    // Names of the connected clients ("Vantorel", "pactl", ...).
    QStringList clientNames() const;

    // Starts `paplay` on `wavFile` into `sink` (the default sink when empty),
    // asking for `latencyMsec` of latency when it is above 0.
    std::unique_ptr<TestProcess> play(const QString& wavFile, const QString& sink = QString(), int latencyMsec = 0) const;

    // Wedges the running daemon (SIGSTOP) and lets it go on (SIGCONT); stop()
    // lets it go on first. pause() returns once the kernel shows the daemon
    // stopped. The daemon has a process group of its own, so nothing sent to
    // the test's group (the kernel's SIGCONT to an orphaned group) wakes it.
    bool pause();
    bool resume();
    bool isPaused() const { return m_paused; }
    // The daemon's scheduling state as the kernel shows it ('T' when stopped;
    // '?' when it is not running), for messages of failed checks.
    char daemonState() const;

    // Writes `text` spoken by espeak-ng to `wavFile`; false on failure.
    static bool writeSpeech(const QString& wavFile, const QString& text);
    // Writes `seconds` of a 440 Hz tone at half of full scale (16 kHz mono
    // float) to `wavFile`; false on failure.
    static bool writeTone(const QString& wavFile, double seconds);

private:
    void restoreEnvironment();

    QTemporaryDir m_dir;
    std::unique_ptr<TestProcess> m_daemon;
    QString m_error;
    std::optional<QByteArray> m_savedServer;
    std::optional<QByteArray> m_savedRuntimePath;
    bool m_envSet = false;
    bool m_paused = false;
};
