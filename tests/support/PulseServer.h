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
// Audio for tests: writeSpeech() makes a WAV file with espeak-ng; play() starts
// paplay on it. The null sink's monitor can be silent for up to 2 s after a
// record stream connects to an idle sink: wait for captured data before
// playing, and time captured audio by its sample count.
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

    // Starts `paplay` on `wavFile` into `sink` (the default sink when empty).
    std::unique_ptr<QProcess> play(const QString& wavFile, const QString& sink = QString()) const;

    // Writes `text` spoken by espeak-ng to `wavFile`; false on failure.
    static bool writeSpeech(const QString& wavFile, const QString& text);

private:
    void restoreEnvironment();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_daemon;
    QString m_error;
    std::optional<QByteArray> m_savedServer;
    std::optional<QByteArray> m_savedRuntimePath;
    bool m_envSet = false;
};
