// Which processes record from a microphone, on a private PulseAudio daemon.
#include "session/lifecycle/MicUsers.h"

#include "pipeline/audio/AudioFormat.h"
#include "session/ports/SystemCaptureSource.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A null source stands in as a microphone. Recording from it counts as a mic user, while recording
// a sink's monitor does not, whether by this process or by another.
TEST(MicUsersSystemTest, ARecorderOfANonMonitorSourceCountsAndMonitorCaptureDoesNot)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    ASSERT_TRUE(pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                             QStringLiteral("source_name=fakemic")}));
    EXPECT_TRUE(MicUsers::list().isEmpty());

    // Our own capture of the output's monitor, and another process's.
    SystemCaptureSource own;
    // runTask waits until the capture has started. The callback discards the audio.
    runTask(own.start([](const AudioBufferList&, const AudioFormat&) {}));
    QProcess monitorRecorder;
    monitorRecorder.setProcessEnvironment(pulse.environment());
    monitorRecorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), PulseServer::defaultSink + QStringLiteral(".monitor"),
                                                    QStringLiteral("/dev/null")});
    ASSERT_TRUE(monitorRecorder.waitForStarted());
    // The test waits until both monitor recordings are registered as source outputs, so the empty
    // list below is not just an effect of timing.
    ASSERT_TRUE(waitUntil([&] { return pulse.listShort(QStringLiteral("source-outputs")).size() >= 2; }, 10s));
    EXPECT_TRUE(MicUsers::list().isEmpty());

    // A recorder of the (null) microphone.
    QProcess micRecorder;
    micRecorder.setProcessEnvironment(pulse.environment());
    micRecorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("fakemic"), QStringLiteral("/dev/null")});
    ASSERT_TRUE(micRecorder.waitForStarted());
    // Polled until exactly the mic recorder's process ID is listed. On failure, the message shows
    // how many IDs were found.
    ASSERT_TRUE(waitUntil([&] { return MicUsers::list() == QList<qint64>{micRecorder.processId()}; }, 10s))
        << MicUsers::list().size();

    // Once both recorders are killed and our own capture is stopped, the list must become empty
    // again.
    micRecorder.kill();
    micRecorder.waitForFinished();
    monitorRecorder.kill();
    monitorRecorder.waitForFinished();
    own.stop();
    ASSERT_TRUE(waitUntil([&] { return MicUsers::list().isEmpty(); }, 10s));
}

} // namespace
