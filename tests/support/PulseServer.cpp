/*
 * Runs a private pulseaudio daemon for one test and works it through child processes: pactl,
 * paplay and espeak-ng. start() launches the daemon in an owner-only temporary folder, points this
 * process's PULSE_SERVER and PULSE_RUNTIME_PATH at it, and polls pactl until it answers. Every
 * helper starts its child with environment(), so the child reaches only this daemon. pause() and
 * resume() keep the SIGSTOP state in m_paused, and stop() resumes first, so a wedged daemon can
 * still be asked to exit.
 */
#include "support/PulseServer.h"

#include "pipeline/audio/WavFile.h"
#include "support/ProcStat.h"
#include "support/ServiceProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <numbers>
#include <signal.h>

namespace {

// Milliseconds: one helper command, the daemon becoming ready, and each wait for the daemon to
// end.
constexpr int kCommandTimeoutMs = 15000;
constexpr int kReadyTimeoutMs = 20000;
constexpr int kExitTimeoutMs = 5000;

// Keeps "unset" apart from "set to empty", so restoreVariable() can unset a variable rather than
// leave it empty.
std::optional<QByteArray> savedVariable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void restoreVariable(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

PulseServer::PulseServer() = default;

PulseServer::~PulseServer()
{
    // Stops first, then puts the variables back as they were before the first start().
    stop();
    restoreEnvironment();
}

QString PulseServer::socketPath() const
{
    return m_dir.path() + QStringLiteral("/native");
}

QProcessEnvironment PulseServer::environment() const
{
    // Starts from this process's environment; the inserts override any PULSE_* values in it, so
    // children reach this daemon whatever the process holds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path() + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    return env;
}

bool PulseServer::isRunning() const
{
    return m_daemon && m_daemon->state() != QProcess::NotRunning;
}

bool PulseServer::start()
{
    // A second start() on a running daemon succeeds without doing anything.
    if (isRunning())
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot make a runtime folder: ") + m_dir.errorString();
        return false;
    }
    // The runtime folder is the owner's alone (0700).
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_daemon = std::make_unique<TestProcess>();
    QProcessEnvironment env = environment();
    // HOME is set for the daemon only, not in environment(), so clients keep the test's own home.
    env.insert(QStringLiteral("HOME"), m_dir.path()); // its cookie and state stay in here
    m_daemon->setProcessEnvironment(env);
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is thrown away; the error log (--log-target=stderr) stays a channel of its
    // own.
    m_daemon->setStandardOutputFile(QProcess::nullDevice());
    // A process group of its own: pause() stops the daemon, and the kernel
    // continues every stopped process of a group the moment that group is
    // orphaned (SIGHUP, then SIGCONT). In the test's own group, a shell that
    // started the run in the background and exits would wake a wedged server.
    // Its parent, the test, keeps its own group from being orphaned.
    tieToTest(*m_daemon, ServiceGroup::itsOwn);
    // -n loads no default script, so only the modules given here load: the native protocol on
    // socketPath() with anonymous access, module-always-sink, and the null sink named defaultSink;
    // --exit-idle-time=-1 keeps an idle daemon alive.
    m_daemon->start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--realtime=no"),
                     QStringLiteral("--high-priority=no"), QStringLiteral("--disallow-exit=no"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                     QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socketPath(),
                     QStringLiteral("-L"), QStringLiteral("module-always-sink"), QStringLiteral("-L"),
                     QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=CaptureSink")
                         .arg(defaultSink)});
    if (!m_daemon->waitForStarted(kCommandTimeoutMs)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_daemon->errorString();
        // Reset so isRunning() reports false and a later start() tries again.
        m_daemon.reset();
        return false;
    }

    // Only the first start saves the outside values: stop() leaves m_envSet true, so a restart
    // would otherwise save this daemon's own address as the one to restore.
    if (!m_envSet) {
        m_savedServer = savedVariable("PULSE_SERVER");
        m_savedRuntimePath = savedVariable("PULSE_RUNTIME_PATH");
    }
    // Set for libpulse inside the test process; children get the same values through
    // environment().
    qputenv("PULSE_SERVER", serverAddress().toUtf8());
    qputenv("PULSE_RUNTIME_PATH", (m_dir.path() + QStringLiteral("/pulse")).toUtf8());
    m_envSet = true;

    // Ready once pactl gets an answer; the daemon needs a fraction of a second.
    QDeadlineTimer deadline(kReadyTimeoutMs);
    bool answered = false;
    // Ends on an answer, the deadline, or the daemon dying; the socket check spares a pactl run
    // before the socket exists.
    while (!answered && !deadline.hasExpired() && isRunning()) {
        answered = QFileInfo::exists(socketPath()) && pactl({QStringLiteral("info")});
        if (!answered)
            QThread::msleep(20); // polling interval, not a timing assumption
    }
    // Making defaultSink the default is part of being ready; on either failure the daemon is
    // stopped and the variables restored, so the process is as it was before.
    if (!answered || !setDefaultSink(defaultSink)) {
        m_error = QStringLiteral("pulseaudio did not answer: ") + QString::fromStdString(describe(m_daemon->end()));
        stop();
        restoreEnvironment();
        return false;
    }
    return true;
}

void PulseServer::stop()
{
    if (m_daemon) {
        // A stopped daemon answers nothing, so without this `pactl exit` would wait out its whole
        // timeout before the kill.
        resume();
        if (isRunning()) {
            // Its result is not checked: the wait below decides whether the kill is needed.
            pactl({QStringLiteral("exit")});
            if (!m_daemon->waitForFinished(kExitTimeoutMs)) {
                m_daemon->kill();
                m_daemon->waitForFinished(kExitTimeoutMs);
            }
        }
        m_daemon.reset();
    }
}

void PulseServer::restoreEnvironment()
{
    // Does nothing unless start() changed the variables, so a second call is harmless.
    if (m_envSet) {
        restoreVariable("PULSE_SERVER", m_savedServer);
        restoreVariable("PULSE_RUNTIME_PATH", m_savedRuntimePath);
        m_envSet = false;
    }
}

bool PulseServer::pactl(const QStringList& arguments, QString* output) const
{
    // A fresh pactl each call, with this daemon's environment; success is exit code 0, whatever it
    // printed.
    const ProgramRun run =
        runToEnd(QStringLiteral("pactl"), arguments, environment(), std::chrono::milliseconds(kCommandTimeoutMs));
    if (output)
        *output = QString::fromUtf8(run.output);
    return run.end.exitedWith(0);
}

std::optional<int> PulseServer::addNullSink(const QString& name, const QString& description) const
{
    QString output;
    if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
                QStringLiteral("sink_properties=device.description=") + description},
               &output))
        return std::nullopt;
    bool ok = false;
    // load-module prints the new module's index, e.g. "27\n" gives 27; non-numeric output gives
    // none.
    const int index = output.trimmed().toInt(&ok);
    return ok ? std::optional(index) : std::nullopt;
}

bool PulseServer::setDefaultSink(const QString& name) const
{
    return pactl({QStringLiteral("set-default-sink"), name});
}

QString PulseServer::defaultSinkName() const
{
    QString output;
    // Failure gives an empty name, which looks the same as an empty answer.
    if (!pactl({QStringLiteral("get-default-sink")}, &output))
        return QString();
    return output.trimmed();
}

QStringList PulseServer::listShort(const QString& what) const
{
    QString output;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), what}, &output))
        return {};
    // SkipEmptyParts drops the empty entry after the last newline.
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool PulseServer::pause()
{
    // With no daemon, or one already paused, reports m_paused unchanged.
    if (!isRunning() || m_paused)
        return m_paused;
    // m_paused is set as soon as the signal is sent, so even when 'T' never shows in time,
    // resume() still sends SIGCONT.
    m_paused = ::kill(pid_t(m_daemon->processId()), SIGSTOP) == 0;
    // The stop takes hold when the kernel next schedules the daemon.
    QDeadlineTimer deadline(kCommandTimeoutMs);
    while (m_paused && daemonState() != 'T' && !deadline.hasExpired())
        QThread::msleep(2); // polling interval, not a timing assumption
    return m_paused && daemonState() == 'T';
}

char PulseServer::daemonState() const
{
    if (!isRunning())
        return '?';
    // Field 0 after the name is the state letter.
    const auto stat = ProcStat::read(QStringLiteral("/proc/%1/stat").arg(m_daemon->processId()));
    // '?' also when the stat line cannot be read or has no state field.
    return stat && !stat->fields.isEmpty() && !stat->fields.first().isEmpty() ? stat->fields.first().at(0) : '?';
}

bool PulseServer::resume()
{
    if (!m_paused)
        return true;
    // A daemon that has died clears m_paused without a signal; only a failed SIGCONT keeps it set
    // and returns false.
    if (isRunning() && ::kill(pid_t(m_daemon->processId()), SIGCONT) != 0)
        return false;
    m_paused = false;
    return true;
}

QStringList PulseServer::clientNames() const
{
    QString output;
    if (!pactl({QStringLiteral("list"), QStringLiteral("clients")}, &output))
        return {};
    // Matches lines like `application.name = "pactl"` in the long listing; MultilineOption makes ^
    // and $ match at each line, and the pactl running this query is listed too.
    static const QRegularExpression name(QStringLiteral("^\\s*application\\.name = \"(.*)\"$"),
                                         QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = name.globalMatch(output); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

std::unique_ptr<TestProcess> PulseServer::play(const QString& wavFile, const QString& sink, int latencyMsec) const
{
    auto process = std::make_unique<TestProcess>();
    process->setProcessEnvironment(environment());
    QStringList arguments;
    // With no --device, paplay plays to the server's default sink.
    if (!sink.isEmpty())
        arguments << QStringLiteral("--device=") + sink;
    if (latencyMsec > 0)
        arguments << QStringLiteral("--latency-msec=%1").arg(latencyMsec);
    arguments << wavFile;
    process->start(QStringLiteral("paplay"), arguments);
    process->waitForStarted(kCommandTimeoutMs);
    return process;
}

bool PulseServer::writeSpeech(const QString& wavFile, const QString& text)
{
    const ProgramRun run = runToEnd(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wavFile, text},
                                    QProcessEnvironment::systemEnvironment(), std::chrono::milliseconds(kCommandTimeoutMs));
    // 44 bytes is the size of a canonical WAV header, so a larger file holds at least some audio.
    return run.end.exitedWith(0) && QFileInfo(wavFile).size() > 44;
}

bool PulseServer::writeTone(const QString& wavFile, double seconds)
{
    WavFile tone;
    tone.format = {16000, 1, SampleType::Float32, true};
    // e.g. 1.5 s gives 24000 frames, 96000 bytes of floats.
    const auto frames = qsizetype(seconds * tone.format.sampleRate);
    tone.samples.resize(frames * qsizetype(sizeof(float)));
    auto* samples = reinterpret_cast<float*>(tone.samples.data());
    for (qsizetype i = 0; i < frames; ++i)
        samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / tone.format.sampleRate));
    return tone.write(wavFile);
}
