// Capture against a private PulseAudio daemon: device listing, the tap's data
// and levels, default-sink changes, the permission probe, stop/start cycles
// and a server that goes away.
#include "pipeline/audio/AudioDevices.h"
#include "pipeline/audio/AudioMeter.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/SystemAudioTap.h"
#include "support/ToolPath.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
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
#include <pthread.h>

using namespace std::chrono_literals;

namespace {

const QString kSpeech = QStringLiteral(
    "Captions follow the meeting. The quick brown fox jumps over the lazy dog. "
    "One two three four five six seven eight nine ten.");

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// What an IO block saw.
struct Capture {
    AudioMeter meter;
    std::atomic<int> buffers{0};
    std::atomic<long> frames{0};
    std::atomic<int> offThread{0};   // buffers delivered elsewhere than "audio-tap"
    std::atomic<int> misshapen{0};   // buffers not made of whole float frames

    SystemAudioTap::IOBlock block()
    {
        return [this](const AudioBufferList& list, const AudioFormat& format) {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            if (QString::fromLatin1(name) != QLatin1String("audio-tap") || onMainThread())
                ++offThread;
            const size_t frameBytes = size_t(format.channels) * size_t(format.bytesPerSample());
            if (list.count != 1 || list.buffers[0].byteSize == 0 || list.buffers[0].byteSize % frameBytes != 0
                || list.buffers[0].channels != format.channels)
                ++misshapen;
            frames += long(list.frameCount(format));
            meter.ingest(list, format);
            ++buffers;
        };
    }
};

int entriesIn(const QString& dir)
{
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

class AudioCaptureSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    }

    QString speechFile()
    {
        const QString path = files.filePath(QStringLiteral("speech.wav"));
        if (!QFile::exists(path))
            EXPECT_TRUE(PulseServer::writeSpeech(path, kSpeech)) << "espeak-ng failed";
        return path;
    }

    // Plays the speech and waits until the server mixes it into the sink.
    std::unique_ptr<QProcess> playSpeech()
    {
        auto player = pulse.play(speechFile());
        EXPECT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).size() == 1; }))
            << "paplay never reached the server";
        return player;
    }

    bool serverForgotUs()
    {
        return waitUntil([&] { return pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); });
    }

    QTemporaryDir files;
    PulseServer pulse;
};

TEST_F(AudioCaptureSystemTest, ListsTheSinksButNeverOurOwn)
{
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("second"), QStringLiteral("SecondSink")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("VantorelLoop"), QStringLiteral("Loop")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("third"), QStringLiteral("Vantorel-Tap")));

    // The server's own index for each sink.
    QHash<QString, uint32_t> indexOf;
    for (const QString& line : pulse.listShort(QStringLiteral("sinks"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        indexOf.insert(fields.value(1), fields.value(0).toUInt());
    }
    ASSERT_EQ(indexOf.size(), 4);

    const QList<AudioDevices::Device> expected = {{indexOf[QStringLiteral("capsink")], QStringLiteral("CaptureSink")},
                                                  {indexOf[QStringLiteral("second")], QStringLiteral("SecondSink")}};
    EXPECT_EQ(AudioDevices::outputDevices(), expected);
    EXPECT_EQ(AudioDevices::defaultOutputDevice(), expected.first());
    EXPECT_EQ(AudioDevices::name(indexOf[QStringLiteral("second")]), QStringLiteral("SecondSink"));
    EXPECT_EQ(AudioDevices::name(4242), std::nullopt);

    // A hidden default is no default that can be shown.
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("VantorelLoop")));
    EXPECT_EQ(AudioDevices::defaultOutputDevice(), std::nullopt);

    pulse.stop();
    EXPECT_TRUE(AudioDevices::outputDevices().isEmpty());
    EXPECT_EQ(AudioDevices::defaultOutputDevice(), std::nullopt);
}

TEST_F(AudioCaptureSystemTest, CapturesTheMixOnTheAudioTapThreadWithLevelsThatFollowTheSound)
{
    Capture capture;
    SystemAudioTap tap;
    tap.start(capture.block());
    ASSERT_TRUE(tap.isRunning());
    const AudioFormat expectedFormat{16000, 1, SampleType::Float32, true};
    EXPECT_EQ(tap.streamDescription(), expectedFormat);
    EXPECT_EQ(pulse.listShort(QStringLiteral("source-outputs")).size(), 1);

    // An idle null sink's monitor can take a while to send its first data.
    ASSERT_TRUE(waitUntil([&] { return capture.frames >= 8000; })) << "no audio arrived";
    EXPECT_LT(capture.meter.reading().level, 0.001) << "nothing plays yet";

    auto player = playSpeech();
    double loudest = 0;
    waitUntil([&] {
        loudest = std::max(loudest, capture.meter.reading().level);
        return player->state() == QProcess::NotRunning;
    }, 60s);
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_GT(loudest, 0.1) << "speech should be clearly above silence";

    EXPECT_TRUE(waitUntil([&] { return capture.meter.reading().level < 0.001; })) << "back to silence after the speech";

    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(tap.streamDescription(), expectedFormat) << "stop keeps the format";
    EXPECT_EQ(capture.offThread, 0);
    EXPECT_EQ(capture.misshapen, 0);
    EXPECT_TRUE(serverForgotUs());
}

TEST_F(AudioCaptureSystemTest, ASecondStartWhileRunningKeepsTheFirstBlock)
{
    Capture first;
    Capture second;
    SystemAudioTap tap;
    tap.start(first.block());
    EXPECT_NO_THROW(tap.start(second.block()));
    ASSERT_TRUE(waitUntil([&] { return first.buffers > 0; }));
    EXPECT_EQ(pulse.listShort(QStringLiteral("source-outputs")).size(), 1);
    tap.stop();
    EXPECT_EQ(second.buffers, 0);
}

TEST_F(AudioCaptureSystemTest, ReportsEachDefaultSinkChangeOnceOnTheMainThread)
{
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("othersink"), QStringLiteral("OtherSink")));
    SystemAudioTap tap;
    QStringList seen; // the default sink at each call
    bool offMain = false;
    tap.onDefaultDeviceChanged = [&] {
        offMain |= !onMainThread();
        seen << pulse.defaultSinkName();
    };
    Capture capture;
    tap.start(capture.block());

    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("othersink")));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }));
    // Server changes that leave the default sink alone call nothing.
    ASSERT_TRUE(pulse.pactl({QStringLiteral("set-default-source"), QStringLiteral("othersink.monitor")}));
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("capsink")));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, QStringList({QStringLiteral("othersink"), QStringLiteral("capsink")}));
    EXPECT_FALSE(offMain);

    // A tap that does not watch reports nothing; the watching one still does.
    SystemAudioTap quiet(false);
    int quietCalls = 0;
    quiet.onDefaultDeviceChanged = [&] { ++quietCalls; };
    Capture quietCapture;
    quiet.start(quietCapture.block());
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("othersink")));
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
        warmTap.start(warm.block());
        ASSERT_TRUE(waitUntil([&] { return warm.buffers > 0; }));
        auto player = playSpeech();
        ASSERT_TRUE(waitUntil([&] { return warm.meter.reading().level > 0.02; })) << "the speech is playing";

        EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::verified);
        player->kill();
        player->waitForFinished();
    }
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("sink-inputs")).isEmpty(); }));

    // Silence: the answer comes after the wait, and the main thread keeps running.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::unconfirmed);
    EXPECT_GE(elapsed.elapsed(), 2000);
    EXPECT_GE(ticks, 10) << "the main thread was blocked";

    EXPECT_TRUE(serverForgotUs()) << "each probe closes its own stream";
}

TEST_F(AudioCaptureSystemTest, ProbeFailsWithoutAServerAndStartSaysWhy)
{
    pulse.stop(); // the environment still points at its socket, now gone
    EXPECT_EQ(runTask(SystemAudioTap::probePermission()), SystemAudioTap::PermissionEvidence::failed);

    Capture capture;
    SystemAudioTap tap;
    try {
        tap.start(capture.block());
        ADD_FAILURE() << "start succeeded without a server";
    } catch (const AudioTapError& e) {
        EXPECT_EQ(e.kind(), AudioTapError::Kind::PermissionOrTapCreation);
        EXPECT_NE(e.status(), 0);
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法捕获系统音频"))) << e.what();
    }
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(tap.streamDescription(), std::nullopt);
}

TEST_F(AudioCaptureSystemTest, StopStartCyclesLeaveNoThreadsFilesOrStreamsBehind)
{
    Capture capture;
    SystemAudioTap tap;
    tap.stop(); // idle: harmless
    tap.start(capture.block());
    ASSERT_TRUE(waitUntil([&] { return capture.buffers > 0; }));
    tap.stop();
    tap.stop();

    const int threads = entriesIn(QStringLiteral("/proc/self/task"));
    const int descriptors = entriesIn(QStringLiteral("/proc/self/fd"));
    for (int i = 0; i < 20; ++i) {
        tap.start(capture.block());
        ASSERT_TRUE(tap.isRunning());
        tap.stop();
    }
    const int before = capture.buffers;
    tap.start(capture.block());
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > before; })) << "the last start still captures";
    tap.stop();

    EXPECT_EQ(entriesIn(QStringLiteral("/proc/self/task")), threads);
    EXPECT_EQ(entriesIn(QStringLiteral("/proc/self/fd")), descriptors);
    EXPECT_TRUE(serverForgotUs());
    EXPECT_EQ(capture.offThread, 0);
}

TEST_F(AudioCaptureSystemTest, AServerThatGoesAwayIsReportedOnce)
{
    Capture capture;
    SystemAudioTap tap;
    QStringList reports;
    bool offMain = false;
    tap.onInterrupted = [&](const QString& text) {
        offMain |= !onMainThread();
        reports << text;
    };
    tap.start(capture.block());
    ASSERT_TRUE(waitUntil([&] { return capture.buffers > 0; }));

    pulse.stop();
    ASSERT_TRUE(waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_TRUE(reports.first().startsWith(QStringLiteral("系统音频捕获中断（错误 "))) << reports.first().toStdString();
    EXPECT_TRUE(tap.isInterrupted());
    EXPECT_TRUE(tap.isRunning()) << "the owner decides when to stop";
    EXPECT_FALSE(offMain);

    tap.stop();
    EXPECT_FALSE(tap.isInterrupted());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_THROW(tap.start(capture.block()), AudioTapError);

    // A fresh server: the same tap starts again.
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    const int before = capture.buffers;
    tap.start(capture.block());
    EXPECT_TRUE(waitUntil([&] { return capture.buffers > before; }));
    tap.stop();
}

} // namespace

namespace {

struct ToolRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

ToolRun runCaptureTool(const PulseServer& pulse, const QStringList& arguments)
{
    const QString tool = toolPath("vt-capture");
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(pulse.environment()));
    process.start(tool, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "vt-capture did not finish: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST_F(AudioCaptureSystemTest, CaptureToolListsProbesAndPrintsLevels)
{
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("second"), QStringLiteral("SecondSink")));
    ASSERT_TRUE(pulse.addNullSink(QStringLiteral("VantorelEcho"), QStringLiteral("Echo")));
    QStringList expected;
    for (const QString& line : pulse.listShort(QStringLiteral("sinks"))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(1) == QLatin1String("capsink"))
            expected << QStringLiteral("*") + fields.value(0) + QStringLiteral("\tCaptureSink");
        else if (fields.value(1) == QLatin1String("second"))
            expected << fields.value(0) + QStringLiteral("\tSecondSink");
    }
    const ToolRun listed = runCaptureTool(pulse, {QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, expected);

    // Speech playing, with a running capture keeping the null sink prompt.
    Capture warm;
    SystemAudioTap warmTap(false);
    warmTap.start(warm.block());
    ASSERT_TRUE(waitUntil([&] { return warm.buffers > 0; }));
    auto player = playSpeech();
    ASSERT_TRUE(waitUntil([&] { return warm.meter.reading().level > 0.02; }));

    const ToolRun probed = runCaptureTool(pulse, {QStringLiteral("--probe")});
    EXPECT_EQ(probed.exitCode, 0);
    EXPECT_EQ(probed.out, QStringList{QStringLiteral("verified")});

    const ToolRun captured = runCaptureTool(pulse, {QStringLiteral("--seconds"), QStringLiteral("2")});
    EXPECT_EQ(captured.exitCode, 0) << captured.err.toStdString();
    EXPECT_GE(captured.out.size(), 6) << "a line every 0.25 s";
    double loudest = -1000;
    const QRegularExpression format(QStringLiteral("^level: (-?\\d+\\.\\d)$"));
    for (const QString& line : captured.out) {
        const auto match = format.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        loudest = std::max(loudest, match.captured(1).toDouble());
    }
    EXPECT_GT(loudest, -50.0) << "speech is far above silence (-120)";
    player->kill();
    player->waitForFinished();
    warmTap.stop();

    pulse.stop();
    const ToolRun failed = runCaptureTool(pulse, {QStringLiteral("--seconds"), QStringLiteral("1")});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("无法捕获系统音频（错误 "))) << failed.err.toStdString();
    EXPECT_EQ(runCaptureTool(pulse, {QStringLiteral("--probe")}).out, QStringList{QStringLiteral("failed")});
}

} // namespace
