// Capture against a private PulseAudio daemon: device listing, the tap's data
// and levels, how soon the first audio comes, default-sink changes, the
// permission probe, stop/start cycles, a server that goes away or is wedged,
// and a start abandoned while it waits.
#include "pipeline/audio/AudioDevices.h"
#include "pipeline/audio/AudioMeter.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "support/ToolPath.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <pthread.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The text that speechFile has espeak-ng speak into speech.wav; it only needs to play for a while
// and be well above silence.
const QString kSpeech = QStringLiteral(
    "Captions follow the meeting. The quick brown fox jumps over the lazy dog. "
    "One two three four five six seven eight nine ten.");

// True on the QCoreApplication's thread; used to check that callbacks land there and that IO
// blocks never do.
bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What an IO block saw.
struct Capture {
    // Default-constructed and fed from the IO block, so tests can poll it to follow the captured
    // sound.
    AudioMeter meter;
    // These counters are atomic because the block writes them on the capture thread while the test
    // reads them on the main thread inside waitUntil.
    std::atomic<int> buffers{0};
    std::atomic<long> frames{0};
    std::atomic<int> offThread{0};   // buffers delivered elsewhere than "audio-tap"
    std::atomic<int> misshapen{0};   // buffers not made of whole float frames

    // The block captures this, so each test declares its Capture before the tap that uses it; the
    // tap is then destroyed first and never calls into a Capture that is gone.
    SystemAudioTap::IOBlock block()
    {
        return [this](const AudioBufferList& list, const AudioFormat& format) {
            // Linux thread names fit in 16 bytes, so 32 is enough; a block run on the main thread
            // counts as off the thread whatever its name.
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            if (QString::fromLatin1(name) != QLatin1String("audio-tap") || onMainThread())
                ++offThread;
            // Bytes per frame: for mono Float32 this is 1 × 4 = 4, so a 6400-byte buffer holds
            // 1600 frames.
            const size_t frameBytes = size_t(format.channels) * size_t(format.bytesPerSample());
            // Each delivery must be a single non-empty buffer of whole frames whose channel count
            // agrees with the format.
            if (list.count != 1 || list.buffers[0].byteSize == 0 || list.buffers[0].byteSize % frameBytes != 0
                || list.buffers[0].channels != format.channels)
                ++misshapen;
            // Frames drive the tests' waits: 8000 of them make half a second at 16 kHz.
            frames += long(list.frameCount(format));
            meter.ingest(list, format);
            ++buffers;
        };
    }
};

// QDir::System also lists entries that are neither plain files nor directories, which /proc holds.
QStringList entriesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

// Threads of a capture (libpulse's loop and the IO block's thread) in this
// process.
int captureThreads()
{
    // A thread can end between the listing and the open, so a comm file that no longer opens is
    // skipped; comm ends in a newline, hence trimmed.
    int count = 0;
    for (const QString& task : entriesIn(QStringLiteral("/proc/self/task"))) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        count += name == "pulse-loop" || name == "audio-tap";
    }
    return count;
}

// Open file descriptors other than event counters: each thread of the worker
// pool, which starts threads as it sees fit, keeps one for its own event
// dispatcher.
int openDescriptors()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString& entry : entriesIn(fds.path()))
        count += !QFile::symLinkTarget(fds.filePath(entry)).endsWith(QLatin1String("anon_inode:[eventfd]"));
    return count;
}

// How a task that runs in the background ended.
template<typename T>
struct Outcome {
    // done is set only after value or error and took have been filled in.
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::chrono::milliseconds took{0};
};

// Stands in for void, so that Outcome always has a value type.
struct Nothing {};

// Awaits the task and records how it ended: a value (Nothing for void tasks) or the exception,
// plus the time from entering collect to the end; every exception is caught here.
template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, Outcome<std::conditional_t<std::is_void_v<T>, Nothing, T>>* outcome)
{
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->took = std::chrono::milliseconds(elapsed.elapsed());
    outcome->done = true;
}

// Rethrows the stored exception to learn its type: an AudioTapError is returned by copy, no error
// gives nullopt, and any other exception fails the test and also gives nullopt.
template<typename T>
std::optional<AudioTapError> tapErrorOf(const Outcome<T>& outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const AudioTapError& e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "not an AudioTapError";
    }
    return std::nullopt;
}

// libpulse's text for a status, the reason that AudioTapError texts end with.
QString describe(int status)
{
    return QString::fromUtf8(pa_strerror(status));
}

// The longest stretch in which the main thread's event loop ran no timer.
class MainThreadWatch {
public:
    // Ticks every 10 ms on the event loop of the thread that made it, and each tick records the
    // time since the previous one, so the longest gap shows the longest time the loop ran nothing.
    MainThreadWatch()
    {
        m_sinceTick.start();
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
        });
        m_ticker.start(10);
    }
    // Also counts the time since the last tick, so a stall still going on when asked is included:
    // ticks that stop for 1.2 s give at least 1200 ms.
    std::chrono::milliseconds longestGap() const
    {
        return std::chrono::milliseconds(std::max(m_longest, m_sinceTick.elapsed()));
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

class AudioCaptureSystemTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory and its own PulseAudio daemon.
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    }

    // Written once per test on first use; EXPECT is used rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    QString speechFile()
    {
        const QString path = files.filePath(QStringLiteral("speech.wav"));
        if (!QFile::exists(path))
            EXPECT_TRUE(PulseServer::writeSpeech(path, kSpeech)) << "espeak-ng failed";
        return path;
    }

    // Plays the speech and waits until the server mixes it into the sink.
    std::unique_ptr<TestProcess> playSpeech()
    {
        // One sink input means paplay's stream is being mixed; the process is returned, so the
        // caller decides when it ends.
        auto player = pulse.play(speechFile());
        EXPECT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).size() == 1; }))
            << "paplay never reached the server";
        return player;
    }

    bool serverForgotUs()
    {
        // No source outputs left means no recording stream remains on the server.
        return waitUntil([&] { return pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); });
    }

    QString toneFile()
    {
        // Written lazily, like speechFile.
        const QString path = files.filePath(QStringLiteral("tone.wav"));
        if (!QFile::exists(path))
            EXPECT_TRUE(PulseServer::writeTone(path, 120));
        return path;
    }

    QTemporaryDir files;
    PulseServer pulse;
};

TEST_F(AudioCaptureSystemTest, ListsTheSinksButNeverOurOwn)
{
    // Of the three added sinks, the loop sink is marked as our own by its name and the third by
    // its description; with the fixture's capsink, the server has four.
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("second"), QStringLiteral("SecondSink")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("VantorelLoop"), QStringLiteral("Loop")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("third"), QStringLiteral("Vantorel-Tap")));

    // The server's own index for each sink.
    QHash<QString, uint32_t> indexOf;
    // Maps each sink name to its index, parsed from listShort's tab-separated lines (index, then
    // name).
    for (const QString& line : pulse.listShort(QStringLiteral("sinks"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        indexOf.insert(fields.value(1), fields.value(0).toUInt());
    }
    ASSERT_EQ(indexOf.size(), 4);

    // Only capsink and second are listed, in that order, each with its index and description;
    // capsink is the server's default.
    const QList<AudioDevices::Device> expected = {{indexOf[QStringLiteral("capsink")], QStringLiteral("CaptureSink")},
                                                  {indexOf[QStringLiteral("second")], QStringLiteral("SecondSink")}};
    EXPECT_EQ(runTask(AudioDevices::outputDevices()), expected);
    EXPECT_EQ(runTask(AudioDevices::defaultOutputDevice()), expected.first());
    EXPECT_EQ(runTask(AudioDevices::name(indexOf[QStringLiteral("second")])), QStringLiteral("SecondSink"));
    // An index that no sink has gives no name.
    EXPECT_EQ(runTask(AudioDevices::name(4242)), std::nullopt);
    const AudioDevices::Listing listing = runTask(AudioDevices::listing());
    EXPECT_EQ(listing.devices, expected);
    EXPECT_EQ(listing.defaultDevice, expected.first());

    // A hidden default is no default that can be shown.
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("VantorelLoop")));
    EXPECT_EQ(runTask(AudioDevices::defaultOutputDevice()), std::nullopt);
    EXPECT_EQ(runTask(AudioDevices::listing()).defaultDevice, std::nullopt);

    // A listed sink can be made the default; our own and unknown ones cannot.
    EXPECT_TRUE(runTask(AudioDevices::setDefaultOutputDevice(indexOf[QStringLiteral("second")])));
    EXPECT_EQ(runTask(AudioDevices::defaultOutputDevice()), expected.last());
    EXPECT_FALSE(runTask(AudioDevices::setDefaultOutputDevice(indexOf[QStringLiteral("VantorelLoop")])));
    EXPECT_FALSE(runTask(AudioDevices::setDefaultOutputDevice(4242)));
    // The failed calls left the default where the successful call had put it.
    EXPECT_EQ(runTask(AudioDevices::defaultOutputDevice()), expected.last());

    // No server: empty answers, and the listing says why.
    pulse.stop();
    EXPECT_FALSE(runTask(AudioDevices::setDefaultOutputDevice(indexOf[QStringLiteral("second")])));
    EXPECT_TRUE(runTask(AudioDevices::outputDevices()).isEmpty());
    EXPECT_EQ(runTask(AudioDevices::defaultOutputDevice()), std::nullopt);
    // listing is the one call that throws: ServerUnreachable with PA_ERR_CONNECTIONREFUSED, since
    // nothing listens on the stopped server's socket any more.
    try {
        runTask(AudioDevices::listing());
        ADD_FAILURE() << "listed without a server";
    } catch (const AudioTapError& e) {
        EXPECT_EQ(e.kind(), AudioTapError::Kind::ServerUnreachable);
        EXPECT_EQ(e.status(), PA_ERR_CONNECTIONREFUSED);
    }
}

TEST_F(AudioCaptureSystemTest, CapturesTheMixOnTheAudioTapThreadWithLevelsThatFollowTheSound)
{
    Capture capture;
    SystemAudioTap tap;
    // start resolves once the recording stream exists: the tap then runs, reports 16 kHz mono
    // Float32, and the server shows exactly one source output.
    runTask(tap.start(capture.block()));
    ASSERT_TRUE(tap.isRunning());
    const AudioFormat expectedFormat{16000, 1, SampleType::Float32, true};
    EXPECT_EQ(tap.streamDescription(), expectedFormat);
    EXPECT_EQ(pulse.listShort(QStringLiteral("source-outputs")).size(), 1);

    // An idle null sink's monitor can take a while to send its first data.
    ASSERT_TRUE(waitUntil([&] { return capture.frames >= 8000; })) << "no audio arrived";
    // Before anything plays, the monitor delivers silence, a level under 0.001.
    EXPECT_LT(capture.meter.reading().level, 0.001) << "nothing plays yet";

    auto player = playSpeech();
    double loudest = 0;
    // Polls the level until the player exits, for up to 60 s, and keeps the loudest reading; a
    // level above 0.1 means an RMS above 0.1 / 6.
    waitUntil([&] {
        loudest = std::max(loudest, capture.meter.reading().level);
        return player->state() == QProcess::NotRunning;
    }, 60s);
    EXPECT_THAT(player->end(), ExitedWith(0));
    EXPECT_GT(loudest, 0.1) << "speech should be clearly above silence";

    // The meter recomputes at most every 0.1 s, so its level falls once silent buffers follow the
    // speech.
    EXPECT_TRUE(waitUntil([&] { return capture.meter.reading().level < 0.001; })) << "back to silence after the speech";

    // After stop, the format is still readable, every buffer came on audio-tap and was well
    // formed, and the server drops the stream.
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(tap.streamDescription(), expectedFormat) << "stop keeps the format";
    EXPECT_EQ(capture.offThread, 0);
    EXPECT_EQ(capture.misshapen, 0);
    EXPECT_TRUE(serverForgotUs());
}

TEST_F(AudioCaptureSystemTest, ASecondStartWhilePendingOrRunningKeepsTheFirstBlock)
{
    Capture first;
    Capture second;
    Capture third;
    SystemAudioTap tap;
    Outcome<Nothing> firstStart;
    // Right after the call, the start is still pending.
    auto pending = collect(tap.start(first.block()), &firstStart);
    EXPECT_TRUE(tap.isStarting());
    // Waits for the pending start and adds nothing.
    EXPECT_NO_THROW(runTask(tap.start(second.block())));
    EXPECT_TRUE(firstStart.done);
    EXPECT_TRUE(tap.isRunning());
    EXPECT_NO_THROW(runTask(tap.start(third.block())));
    // Only the first block ever gets buffers, and only one recording stream exists, so neither
    // later start opened a stream of its own.
    ASSERT_TRUE(waitUntil([&] { return first.buffers > 0; }));
    EXPECT_EQ(pulse.listShort(QStringLiteral("source-outputs")).size(), 1);
    tap.stop();
    EXPECT_EQ(second.buffers, 0);
    EXPECT_EQ(third.buffers, 0);
}

TEST_F(AudioCaptureSystemTest, ReportsEachDefaultSinkChangeOnceOnTheMainThread)
{
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("othersink"), QStringLiteral("OtherSink")));
    SystemAudioTap tap;
    // The handler reads the server's default at call time, so seen shows which change each call
    // followed.
    QStringList seen; // the default sink at each call
    bool offMain = false;
    tap.onDefaultDeviceChanged = [&] {
        offMain |= !onMainThread();
        seen << pulse.defaultSinkName();
    };
    Capture capture;
    runTask(tap.start(capture.block()));

    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("othersink")));
    // The test waits for the first report before making the next change, so the two reports can be
    // told apart.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }));
    // Server changes that leave the default sink alone call nothing.
    ASSERT_TRUE(pulse.pactl({QStringLiteral("set-default-source"), QStringLiteral("othersink.monitor")}));
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("capsink")));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    // Exactly two entries: the source change added none, and each sink change was reported once.
    EXPECT_EQ(seen, QStringList({QStringLiteral("othersink"), QStringLiteral("capsink")}));
    EXPECT_FALSE(offMain);

    // A tap that does not watch reports nothing; the watching one still does.
    SystemAudioTap quiet(false);
    int quietCalls = 0;
    quiet.onDefaultDeviceChanged = [&] { ++quietCalls; };
    Capture quietCapture;
    runTask(quiet.start(quietCapture.block()));
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("othersink")));
    // The watching tap's third report shows the change was delivered; by then the quiet tap has
    // had the same time and made no call.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    EXPECT_EQ(quietCalls, 0);
}

TEST_F(AudioCaptureSystemTest, ProbeHearsSpeechAtOnceAndSilenceAfterTheWait)
{
    {
        // An idle null sink renders in long blocks, so a new monitor stream can
        // wait most of a second for its first data; real devices answer at once.
        // A running capture keeps the sink on short blocks for the probe.
        Capture warm;
        SystemAudioTap warmTap(false);
        runTask(warmTap.start(warm.block()));
        ASSERT_TRUE(waitUntil([&] { return warm.buffers > 0; }));
        auto player = playSpeech();
        ASSERT_TRUE(waitUntil([&] { return warm.meter.reading().level > 0.02; })) << "the speech is playing";

        // With speech audible on the monitor, the probe answers verified.
        EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::verified);
        // Ending the speech, and closing the warm tap at the end of the block, leave the sink idle
        // for the silent probe.
        player->kill();
        player->waitForFinished();
    }
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).isEmpty(); }));

    // Silence: the answer comes after the wait, and the main thread keeps running.
    int ticks = 0;
    // A 20 ms ticker on the main thread counts event-loop turns during the probe: 10 ticks mean
    // the loop ran for at least 200 ms of those 2 s.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer elapsed;
    elapsed.start();
    // Silence gives unconfirmed, not failed, and only after at least 2 s of listening.
    EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::unconfirmed);
    EXPECT_GE(elapsed.elapsed(), 2000);
    EXPECT_GE(ticks, 10) << "the main thread was blocked";

    EXPECT_TRUE(serverForgotUs()) << "each probe closes its own stream";
}

TEST_F(AudioCaptureSystemTest, ProbeFailsWithoutAServerAndStartSaysWhy)
{
    pulse.stop(); // the environment still points at its socket, now gone
    EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::failed);
    // The reason is the same text that a start error carries: the Chinese server message plus
    // libpulse's connection-refused reason.
    const SystemAudioTap::PermissionProbe probe = runTask(SystemAudioTap::probePermissionWithReason());
    EXPECT_EQ(probe.evidence, SystemAudioTap::PermissionEvidence::failed);
    EXPECT_EQ(probe.reason,
              QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：") + describe(PA_ERR_CONNECTIONREFUSED));

    Capture capture;
    SystemAudioTap tap;
    try {
        runTask(tap.start(capture.block()));
        ADD_FAILURE() << "start succeeded without a server";
    } catch (const AudioTapError& e) {
        EXPECT_EQ(e.kind(), AudioTapError::Kind::ServerUnreachable);
        EXPECT_EQ(e.status(), PA_ERR_CONNECTIONREFUSED);
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：") + describe(PA_ERR_CONNECTIONREFUSED));
    }
    // A failed start leaves the tap idle with no stream description at all, unlike a stop after a
    // run, which keeps it.
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(tap.isStarting());
    EXPECT_EQ(tap.streamDescription(), std::nullopt);
}

TEST_F(AudioCaptureSystemTest, StopStartCyclesLeaveNoThreadsFilesOrStreamsBehind)
{
    Capture capture;
    SystemAudioTap tap;
    tap.stop(); // idle: harmless
    runTask(tap.start(capture.block()));
    ASSERT_TRUE(waitUntil([&] { return capture.buffers > 0; }));
    EXPECT_EQ(captureThreads(), 2) << "libpulse's loop and the IO block's thread";
    // A second stop does no harm, and both threads are already gone when stop returns.
    tap.stop();
    tap.stop();

    EXPECT_EQ(captureThreads(), 0);
    // The baseline is taken after one full cycle, so only descriptors that pile up across the 20
    // cycles below change the count.
    const int descriptors = openDescriptors();
    // Each cycle stops right after start, without waiting for audio.
    for (int i = 0; i < 20; ++i) {
        runTask(tap.start(capture.block()));
        ASSERT_TRUE(tap.isRunning());
        tap.stop();
    }
    // The Capture is reused, so its buffer count keeps growing, and the last start is judged by
    // growth past this mark.
    const int before = capture.buffers;
    runTask(tap.start(capture.block()));
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > before; })) << "the last start still captures";
    tap.stop();

    EXPECT_EQ(captureThreads(), 0);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(serverForgotUs());
    EXPECT_EQ(capture.offThread, 0);
}

TEST_F(AudioCaptureSystemTest, AServerThatGoesAwayIsReportedOnce)
{
    Capture capture;
    SystemAudioTap tap;
    QStringList reports;
    bool offMain = false;
    // The handler records each report and whether it came on the main thread.
    tap.onInterrupted = [&](const QString& text) {
        offMain |= !onMainThread();
        reports << text;
    };
    runTask(tap.start(capture.block()));
    ASSERT_TRUE(waitUntil([&] { return capture.buffers > 0; }));

    // Stopping the daemon under a running tap makes the tap report once, on the main thread.
    pulse.stop();
    ASSERT_TRUE(waitUntil([&] { return !reports.isEmpty(); }));
    // The text begins with the Chinese prefix for "system audio capture interrupted:" and goes on
    // with a reason.
    EXPECT_TRUE(reports.first().startsWith(QStringLiteral("系统音频捕获中断："))) << reports.first().toStdString();
    EXPECT_GT(reports.first().size(), QStringLiteral("系统音频捕获中断：").size()) << "with the reason";
    EXPECT_TRUE(tap.isInterrupted());
    EXPECT_TRUE(tap.isRunning()) << "the owner decides when to stop";
    EXPECT_FALSE(offMain);

    // stop clears the interrupted state without a second report, and a start with the daemon gone
    // throws.
    tap.stop();
    EXPECT_FALSE(tap.isInterrupted());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_THROW(runTask(tap.start(capture.block())), AudioTapError);

    // A fresh server: the same tap starts again.
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    // The same Capture carries on counting from here.
    const int before = capture.buffers;
    runTask(tap.start(capture.block()));
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > before; }));
    tap.stop();
}

TEST_F(AudioCaptureSystemTest, AWedgedServerNeverBlocksTheMainThreadAndAStartGivesUpWithinItsTimeout)
{
    ASSERT_TRUE(pulse.pause()); // still accepts connections, answers nothing
    // The watch starts before the start and the listing are issued, so any stall they cause falls
    // inside its window.
    const MainThreadWatch watch;
    Capture capture;
    SystemAudioTap tap;
    Outcome<Nothing> started;
    Outcome<QList<AudioDevices::Device>> listed;
    // The start and the listing run at the same time against the same wedged server, and both must
    // end by themselves.
    auto starting = collect(tap.start(capture.block()), &started);
    auto listing = collect(AudioDevices::outputDevices(), &listed);
    EXPECT_TRUE(tap.isStarting());
    ASSERT_TRUE(waitUntil([&] { return started.done && listed.done; }, 60s));

    // The main thread never went 1 s without running a timer tick.
    EXPECT_LT(watch.longestGap(), 1000ms) << "the main thread was blocked";
    const auto error = tapErrorOf(started);
    ASSERT_TRUE(error) << "start succeeded on a wedged server (its state now: " << pulse.daemonState() << ")";
    EXPECT_EQ(error->kind(), AudioTapError::Kind::ServerUnreachable);
    // A stopped server refuses at once, but a wedged one ends in PA_ERR_TIMEOUT.
    EXPECT_EQ(error->status(), PA_ERR_TIMEOUT);
    EXPECT_EQ(error->localizedDescription(),
              QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：") + describe(PA_ERR_TIMEOUT));
    // A start gives up no sooner than startTimeout, allowing 100 ms of slack.
    EXPECT_GE(started.took, SystemAudioTap::startTimeout - 100ms);
    EXPECT_LT(started.took, SystemAudioTap::startTimeout + 3s) << "all steps share one time limit";
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(tap.isStarting());
    // Listing from a wedged server gives an empty list, not an exception.
    EXPECT_TRUE(listed.value && listed.value->isEmpty());
    EXPECT_EQ(capture.buffers, 0);

    // Once the server answers again, the same tap starts.
    ASSERT_TRUE(pulse.resume());
    runTask(tap.start(capture.block()));
    EXPECT_TRUE(tap.isRunning());
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > 0; }));
    tap.stop();
}

TEST_F(AudioCaptureSystemTest, AStopOrDestructionDuringAPendingStartEndsItQuietlyAndLeavesNothingOpen)
{
    // Sound plays on short blocks, so audio reaches new streams at once; a
    // recorder of our own on the same monitor shows when it flows.
    auto player = pulse.play(toneFile(), QString(), 20);
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).size() == 1; }));
    // parec records the default sink's monitor through the test server's environment, so the test
    // can see when audio flows there; its pipes belong to this process.
    QProcess listener;
    listener.setProcessEnvironment(pulse.environment());
    listener.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=20"),
                                             QStringLiteral("--device=") + PulseServer::defaultSink + QStringLiteral(".monitor")});
    ASSERT_TRUE(waitUntil([&] { return listener.bytesAvailable() > 0; })) << "parec hears nothing";
    // The baseline is taken after the player and parec are running, so their pipes count here and
    // also at the later check, which runs before parec is killed.
    const int descriptors = openDescriptors();

    // With the server paused, one start is stopped while pending and another tap is destroyed
    // while its start is pending; both collect tasks go on awaiting their starts.
    ASSERT_TRUE(pulse.pause());
    Capture capture;
    SystemAudioTap tap;
    Outcome<Nothing> stopped;
    Outcome<Nothing> destroyed;
    auto first = collect(tap.start(capture.block()), &stopped);
    EXPECT_TRUE(tap.isStarting());
    tap.stop();
    EXPECT_FALSE(tap.isStarting());
    auto doomed = std::make_unique<SystemAudioTap>();
    auto second = collect(doomed->start(capture.block()), &destroyed);
    doomed.reset();

    // The server answers: both set-ups get as far as a recording stream, and
    // audio comes in, before their starts learn (on this thread, whose events
    // wait meanwhile) that nobody wants them.
    ASSERT_TRUE(pulse.resume());
    QDeadlineTimer deadline(30s);
    // This is a busy wait, not waitUntil, so no events run on this thread; the three source
    // outputs are parec's and those of the two set-ups.
    while (pulse.listShort(QStringLiteral("source-outputs")).size() < 3 && !deadline.hasExpired()) {
    }
    // Drops what parec had buffered, then reads 32000 new bytes, about 0.18 s at 176400 bytes a
    // second (44100 × 2 channels × 2 bytes); waitForReadyRead runs no events either.
    listener.readAll();
    qint64 heardSince = 0; // bytes of s16 stereo 44.1 kHz, parec's default
    while (heardSince < 32000 && listener.waitForReadyRead(5000))
        heardSince += listener.readAll().size();
    EXPECT_GE(heardSince, 32000) << "audio flows to the monitor's streams";
    // Neither start has finished yet, because the events that would tell them they are unwanted
    // have not run.
    EXPECT_FALSE(stopped.done);
    EXPECT_FALSE(destroyed.done);

    // Letting the event loop run ends both starts, and neither ends with an error.
    ASSERT_TRUE(waitUntil([&] { return stopped.done && destroyed.done; }));
    EXPECT_FALSE(stopped.error);
    EXPECT_FALSE(destroyed.error);
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(capture.buffers, 0) << "an abandoned start never calls its block";
    // The app's own client leaves the server's client list once both set-ups are torn down.
    EXPECT_TRUE(waitUntil([&] { return !pulse.clientNames().contains(QStringLiteral("Vantorel")); }));
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(captureThreads(), 0);
    listener.kill();
    listener.waitForFinished();
    EXPECT_TRUE(serverForgotUs());

    // The stopped tap starts afresh.
    runTask(tap.start(capture.block()));
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > 0; }));
    tap.stop();
    player->kill();
    player->waitForFinished();
}

TEST_F(AudioCaptureSystemTest, TheFirstAudioComesPromptlyWhileSoundPlays)
{
    // A steady tone, played with a short latency: the null sink then renders
    // in short blocks, as a sound card does (see PulseServer.h).
    auto player = pulse.play(toneFile(), QString(), 20);
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).size() == 1; }));
    {
        Capture warm;
        SystemAudioTap warmTap(false);
        runTask(warmTap.start(warm.block()));
        // Once the warm tap's meter shows the tone, the sink is known to render it; the warm tap
        // closes at the end of the block.
        ASSERT_TRUE(waitUntil([&] { return warm.meter.reading().level > 0.1; })) << "the tone reaches the monitor";
    }

    using Clock = std::chrono::steady_clock;
    // These are atomic because the block writes them on the capture thread while the test reads
    // them; silentFrames stays −1 until the first sound arrives.
    std::atomic<long> frames{0};
    std::atomic<long> silentFrames{-1};          // captured before the first sound
    std::atomic<Clock::rep> firstSoundAt{0};     // when the block got it
    SystemAudioTap tap(false);
    const Clock::time_point asked = Clock::now();
    runTask(tap.start([&](const AudioBufferList& buffers, const AudioFormat& format) {
        // Only the first buffer with sound is examined: the frames captured before it plus its
        // leading samples at or below 1e-6 give the silence, for example 3200 + 800 = 4000.
        if (silentFrames < 0 && SystemAudioTap::containsSound(buffers)) {
            // Stored as a steady_clock tick count in an atomic and turned back into a time point
            // once the wait ends.
            firstSoundAt = Clock::now().time_since_epoch().count();
            const auto* samples = static_cast<const float*>(buffers.buffers[0].data);
            long leading = 0;
            while (std::fabs(samples[leading]) <= 1e-6f)
                ++leading;
            silentFrames = frames + leading;
        }
        frames += long(buffers.frameCount(format));
    }));
    const Clock::time_point started = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return silentFrames >= 0; })) << "no sound arrived";
    const Clock::time_point heard{Clock::duration(firstSoundAt.load())};
    // afterStart counts from start()'s return to the block seeing sound; silence divides the
    // silent frames by the stream's rate, for example 4000 / 16000 = 0.25 s.
    const double afterStart = std::chrono::duration<double>(heard - started).count();
    const double silence = double(silentFrames) / tap.streamDescription()->sampleRate;
    // Prints both delays and how long start itself took; only the two limits below are asserted.
    std::printf("first sound: %.3f s after start() returned (start took %.3f s), after %.3f s of captured silence\n",
                afterStart, std::chrono::duration<double>(started - asked).count(), silence);
    EXPECT_LT(afterStart, 0.5);
    EXPECT_LT(silence, 0.5);
    tap.stop();
    player->kill();
    player->waitForFinished();
}

} // namespace

namespace {

struct CaptureRun {
    ProgramEnd end;
    QStringList out;
    QString err; // its standard error
};

// Runs the capture tool against the test's server and collects how it ended, its output lines and
// its standard error.
CaptureRun runCaptureTool(const PulseServer& pulse, const QStringList& arguments)
{
    TestProcess process;
    process.setProcessEnvironment(toolEnvironment(pulse.environment()));
    process.start(toolPath("vt-capture"), arguments);
    // Not runToEnd: the event loop runs meanwhile, so that a player started by
    // the test goes on (and plays again).
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    CaptureRun run;
    run.end = process.end();
    // If it is still running after 60 s, the process is killed so the test can go on; run.end
    // already records it as running.
    if (run.end.way == ProgramEnd::Way::running) {
        process.kill();
        process.waitForFinished();
    }
    // Empty lines are dropped, so a tool that printed nothing gives an empty list.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(run.end.errors);
    return run;
}

TEST_F(AudioCaptureSystemTest, CaptureToolListsProbesAndPrintsLevels)
{
    // The Echo sink is marked as our own by its name, so it must not be listed.
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("second"), QStringLiteral("SecondSink")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("VantorelEcho"), QStringLiteral("Echo")));
    QStringList expected;
    // Each expected --list line is the index, a tab and the description; the default sink's line
    // starts with an asterisk.
    for (const QString& line : pulse.listShort(QStringLiteral("sinks"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(1) == QLatin1String("capsink"))
            expected << QStringLiteral("*") + fields.value(0) + QStringLiteral("\tCaptureSink");
        else if (fields.value(1) == QLatin1String("second"))
            expected << fields.value(0) + QStringLiteral("\tSecondSink");
    }
    const CaptureRun listed = runCaptureTool(pulse, {QStringLiteral("--list")});
    EXPECT_THAT(listed.end, ExitedWith(0));
    EXPECT_EQ(listed.out, expected);

    // Speech playing, with a running capture keeping the null sink prompt. It
    // plays again each time it ends, until both tools are done: a loaded
    // machine may take longer to start them than the speech lasts.
    Capture warm;
    SystemAudioTap warmTap(false);
    runTask(warmTap.start(warm.block()));
    ASSERT_TRUE(waitUntil([&] { return warm.buffers > 0; }));
    std::vector<std::unique_ptr<QProcess>> players;
    bool replay = true;
    // While replay is true, each new player restarts the speech when it ends; the queued
    // connection starts the next one from the event loop rather than inside the finished signal,
    // and using the player as context ends the connection with it.
    std::function<void()> playAgain = [&] {
        players.push_back(pulse.play(speechFile()));
        QObject::connect(players.back().get(), &QProcess::finished, players.back().get(),
                         [&] { if (replay) playAgain(); }, Qt::QueuedConnection);
    };
    players.push_back(playSpeech());
    QObject::connect(players.back().get(), &QProcess::finished, players.back().get(),
                     [&] { if (replay) playAgain(); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return warm.meter.reading().level > 0.02; }));

    const CaptureRun probed = runCaptureTool(pulse, {QStringLiteral("--probe")});
    EXPECT_THAT(probed.end, ExitedWith(0));
    // --probe prints a single word: verified, while speech plays.
    EXPECT_EQ(probed.out, QStringList{QStringLiteral("verified")});

    const CaptureRun captured = runCaptureTool(pulse, {QStringLiteral("--seconds"), QStringLiteral("2")});
    EXPECT_THAT(captured.end, ExitedWith(0));
    EXPECT_GE(captured.out.size(), 6) << "a line every 0.25 s";
    double loudest = -1000;
    // Two seconds at one line every 0.25 s would make 8 lines, and 6 allows two fewer; each line
    // is a dBFS level with one decimal.
    const QRegularExpression format(QStringLiteral("^level: (-?\\d+\\.\\d)$"));
    for (const QString& line : captured.out) {
        const auto match = format.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        loudest = std::max(loudest, match.captured(1).toDouble());
    }
    EXPECT_GT(loudest, -50.0) << "speech is far above silence (-120)";
    // replay is cleared before the kills, so the finished signals restart nothing.
    replay = false;
    for (const auto& player : players) {
        player->kill();
        player->waitForFinished();
    }
    warmTap.stop();

    // No server: each says so.
    pulse.stop();
    const QString unreachable = QStringLiteral("无法连接声音服务器（PulseAudio 或 PipeWire）：");
    // Capture and listing both exit with 1, print nothing on standard output, and name the
    // unreachable server on standard error.
    for (const QStringList& arguments : {QStringList{QStringLiteral("--seconds"), QStringLiteral("1")},
                                         QStringList{QStringLiteral("--list")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CaptureRun failed = runCaptureTool(pulse, arguments);
        EXPECT_THAT(failed.end, ExitedWith(1));
        EXPECT_TRUE(failed.err.contains(unreachable)) << failed.err.toStdString();
        EXPECT_TRUE(failed.out.isEmpty());
    }
    // The probe instead reports failure on standard output.
    EXPECT_EQ(runCaptureTool(pulse, {QStringLiteral("--probe")}).out, QStringList{QStringLiteral("failed")});
}

TEST_F(AudioCaptureSystemTest, CaptureToolRefusesDurationsThatAreNotASaneNumberOfSeconds)
{
    // Each value is rejected with exit code 2, whether it is not a number at all (abc, empty), not
    // finite, not above 0, or above the 3600 s limit (1e300, 3600.5).
    for (const char* value : {"nan", "inf", "-inf", "1e300", "-1", "0", "abc", "", "3600.5"}) {
        SCOPED_TRACE(value);
        const CaptureRun refused = runCaptureTool(pulse, {QStringLiteral("--seconds=") + QString::fromUtf8(value)});
        EXPECT_THAT(refused.end, ExitedWith(2));
        EXPECT_TRUE(refused.out.isEmpty());
        // The message quotes the rejected value as it was given.
        EXPECT_EQ(refused.err.trimmed(), QStringLiteral("--seconds 需要大于 0、不超过 3600 的秒数，而不是「%1」")
                                             .arg(QString::fromUtf8(value)));
    }
    // No rejected run got as far as opening a recording stream.
    EXPECT_TRUE(pulse.listShort(QStringLiteral("source-outputs")).isEmpty()) << "nothing was captured";
}

} // namespace
