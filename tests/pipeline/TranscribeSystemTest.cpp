// The real recogniser (PocketSphinx with the system en-US model) on synthetic
// speech, fed from a file and captured live from a private PulseAudio server.
#include "pipeline/SystemAudioTap.h"
#include "pipeline/TranscribeEngine.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

const QStringList kSentences = FliteSpeech::meetingSentences();

// Word error rate measured on these sentences: 0.022 (one word of 46, "thank"
// heard as "sent"/"send") both from the file and live. The thresholds leave
// room for a few more misheard words or an unlucky utterance split, while a
// broken pipeline (wrong rate or scale, lost audio) lands far above them.
constexpr double kMaxFileWordErrorRate = 0.2;
constexpr double kMaxLiveWordErrorRate = 0.25;

struct Transcript {
    QStringList finals;
    int volatiles = 0;
    QStringList errors;

    TranscribeEngine::EventHandler handler()
    {
        return [this](const TranscriptEvent& e) {
            switch (e.kind) {
            case TranscriptEvent::Kind::Volatile: ++volatiles; break;
            case TranscriptEvent::Kind::Finalized: finals << e.text; break;
            case TranscriptEvent::Kind::Error: errors << e.text; break;
            }
        };
    }
    QString text() const { return finals.join(QLatin1Char(' ')); }
};

class TranscribeSystemTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        speech = FliteSpeech::speak(kSentences, work.path());
        ASSERT_TRUE(speech) << "flite could not make the speech fixture";
        reference = kSentences.join(QLatin1Char(' '));
    }

    QTemporaryDir work;
    std::optional<WavFile> speech;
    QString reference;
};

TEST_F(TranscribeSystemTest, transcribesSpeechFromAFile)
{
    TranscribeEngine engine;
    Transcript transcript;
    runTask(engine.start(QStringLiteral("en-US"), transcript.handler()));

    // 10 ms buffers, never more than the decoder's queue holds.
    const std::size_t step = 160;
    for (std::size_t frame = 0; frame < speech->frameCount(); frame += step) {
        ASSERT_TRUE(waitUntil([&] { return engine.pendingBuffers() < TranscribeEngine::kMaxQueuedBuffers / 2; }));
        engine.feed(speech->slice(frame, step), speech->format);
    }
    runTask(engine.finish());

    const double wer = FliteSpeech::wordErrorRate(reference, transcript.text());
    EXPECT_TRUE(transcript.errors.isEmpty()) << transcript.errors.join('\n').toStdString();
    EXPECT_EQ(engine.droppedBuffers(), 0u);
    EXPECT_GT(transcript.volatiles, 0);
    // The pauses end utterances: several finals, not one at the end.
    EXPECT_GE(transcript.finals.size(), kSentences.size() - 1);
    EXPECT_LE(wer, kMaxFileWordErrorRate) << "heard: " << transcript.text().toStdString();
}

TEST_F(TranscribeSystemTest, transcribesSpeechCapturedFromTheSystemOutput)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    const QString wavPath = work.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(speech->write(wavPath));

    TranscribeEngine engine;
    Transcript transcript;
    runTask(engine.start(QStringLiteral("en-US"), transcript.handler()));

    std::atomic<quint64> capturedFrames{0};
    SystemAudioTap tap(false);
    tap.start([&](const AudioBufferList& buffers, const AudioFormat& format) {
        capturedFrames += buffers.frameCount(format);
        engine.feed(buffers, format);
    });
    // An idle null sink's monitor may take a moment to deliver its first data.
    ASSERT_TRUE(waitUntil([&] { return capturedFrames.load() > 0; }));
    const double rate = tap.streamDescription()->sampleRate;
    const quint64 playFrom = capturedFrames.load();

    auto player = pulse.play(wavPath);
    ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
    EXPECT_EQ(player->exitCode(), 0) << player->readAllStandardError().toStdString();
    // Captured audio is timed by its sample count: the whole recording has arrived.
    const auto needed = playFrom + quint64(speech->durationSeconds() * rate);
    ASSERT_TRUE(waitUntil([&] { return capturedFrames.load() >= needed; }, 60s));
    tap.stop();
    runTask(engine.finish());

    const double wer = FliteSpeech::wordErrorRate(reference, transcript.text());
    EXPECT_TRUE(transcript.errors.isEmpty()) << transcript.errors.join('\n').toStdString();
    EXPECT_FALSE(transcript.finals.isEmpty());
    EXPECT_LE(wer, kMaxLiveWordErrorRate) << "heard: " << transcript.text().toStdString();
}

} // namespace
