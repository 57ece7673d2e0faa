// The real recogniser (PocketSphinx with the system en-US model) on synthetic
// speech, fed from a file and captured live from a private PulseAudio server.
#include "pipeline/audio/SystemAudioTap.h"
#include "pipeline/speech/TranscribeEngine.h"
#include "support/ToolPath.h"
#include "support/FliteSpeech.h"
#include "support/PulseServer.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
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

// The audio a final's words span, in seconds of the audio fed.
struct Span {
    double from = -1;
    double to = -1;
};

// Spans in order, each inside the audio and of a positive length.
void expectOrderedWithin(const QList<Span>& spans, double audioSeconds, const QStringList& finals)
{
    double previous = 0;
    for (const Span& span : spans) {
        EXPECT_GE(span.from, 0.0) << finals.join(u'|').toStdString();
        EXPECT_GT(span.to, span.from) << finals.join(u'|').toStdString();
        EXPECT_LE(span.to, audioSeconds + 0.05) << finals.join(u'|').toStdString();
        // A word on the boundary of an early final may straddle it by a frame or two.
        EXPECT_GE(span.from, previous - 0.1) << finals.join(u'|').toStdString();
        previous = span.to;
    }
}

struct Transcript {
    QStringList finals;
    QList<Span> spans;
    int volatiles = 0;
    QStringList errors;

    TranscribeEngine::EventHandler handler()
    {
        return [this](const TranscriptEvent& e) {
            switch (e.kind) {
            case TranscriptEvent::Kind::Volatile: ++volatiles; break;
            case TranscriptEvent::Kind::Finalized:
                finals << e.text;
                spans << Span{e.audioFrom, e.audioTo};
                break;
            case TranscriptEvent::Kind::Error: errors << e.text; break;
            case TranscriptEvent::Kind::AudioSkipped: break; // droppedBuffers() says it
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
    // Every utterance ended at a pause: each final ends its sentence.
    for (const QString& final : transcript.finals)
        EXPECT_TRUE(final.isEmpty() || final.endsWith(u'.')) << final.toStdString();
    // Each final says where its words lie in the audio, silences between
    // utterances included: the last sentence ends where its 1 s pause begins.
    expectOrderedWithin(transcript.spans, speech->durationSeconds(), transcript.finals);
    ASSERT_FALSE(transcript.spans.isEmpty());
    EXPECT_LT(transcript.spans.first().from, 1.0);
    EXPECT_NEAR(transcript.spans.last().to, speech->durationSeconds() - 1.0, 0.4);
}

// Speech without a pause long enough to end an utterance (one flite passage
// without punctuation, about 30 s) still reaches the session in finals that
// each cover at most about 10 s of it. Words finalised before the utterance
// ends come from the decoder's first pass, so this costs some accuracy: 8
// words of 92 wrong against 3 when the passage was one utterance.
TEST_F(TranscribeSystemTest, speechWithoutPausesIsFinalisedInBoundedPieces)
{
    const QString runOn = FliteSpeech::words((kSentences + kSentences).join(u' ')).join(u' ');
    std::optional<WavFile> passage = FliteSpeech::speak({runOn}, work.path(), 0.5);
    ASSERT_TRUE(passage);
    ASSERT_GT(passage->durationSeconds(), 25.0);
    // After 3 s of silence, so the passage is not the decoder's first audio.
    constexpr double kLeadIn = 3.0;
    passage->samples.prepend(QByteArray(qsizetype(kLeadIn * 16000) * 2, '\0'));

    TranscribeEngine engine;
    QStringList finals;
    QList<Span> spans;
    QList<double> finalAt; // seconds of audio fed when each final arrived
    double fed = 0;
    runTask(engine.start(QStringLiteral("en-US"), [&](const TranscriptEvent& e) {
        if (e.kind == TranscriptEvent::Kind::Finalized && !e.text.isEmpty()) {
            finals << e.text;
            spans << Span{e.audioFrom, e.audioTo};
            finalAt << fed;
        }
    }));
    const std::size_t step = 160;
    for (std::size_t frame = 0; frame < passage->frameCount(); frame += step) {
        // A short queue keeps the arrival of a final close to the audio it ends.
        ASSERT_TRUE(waitUntil([&] { return engine.pendingBuffers() < 8; }));
        engine.feed(passage->slice(frame, step), passage->format);
        fed = double(frame + step) / 16000.0;
    }
    runTask(engine.finish());

    double longest = 0;
    for (qsizetype i = 0; i < finalAt.size(); ++i)
        longest = std::max(longest, finalAt[i] - (i > 0 ? finalAt[i - 1] : kLeadIn));
    EXPECT_GE(finals.size(), 3) << finals.join(u'|').toStdString();
    EXPECT_LE(longest, 15.0) << finals.join(u'|').toStdString();
    EXPECT_LE(FliteSpeech::wordErrorRate(runOn, finals.join(u' ')), kMaxFileWordErrorRate)
        << finals.join(u'|').toStdString();
    // Only the pause after the passage ends a sentence: the pieces forced
    // before it may stop mid-sentence and carry no full stop.
    for (qsizetype i = 0; i + 1 < finals.size(); ++i)
        EXPECT_FALSE(finals[i].endsWith(u'.')) << finals.join(u'|').toStdString();
    EXPECT_TRUE(finals.last().endsWith(u'.')) << finals.join(u'|').toStdString();
    // The pieces' own audio: each at most about 10 s, one after the other,
    // together reaching from the first word to the last.
    expectOrderedWithin(spans, passage->durationSeconds(), finals);
    ASSERT_FALSE(spans.isEmpty());
    double longestSpan = 0;
    for (const Span& span : spans)
        longestSpan = std::max(longestSpan, span.to - span.from);
    EXPECT_LE(longestSpan, 15.0) << finals.join(u'|').toStdString();
    // A piece is finalised soon after its last word, however long the
    // silence before the passage was.
    for (qsizetype i = 0; i < spans.size(); ++i)
        EXPECT_LE(finalAt[i] - spans[i].to, 1.5) << finals[i].toStdString();
    EXPECT_GE(spans.first().from, kLeadIn);
    EXPECT_LT(spans.first().from, kLeadIn + 1.0);
    EXPECT_NEAR(spans.last().to, passage->durationSeconds() - 0.5, 0.4);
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
    runTask(tap.start([&](const AudioBufferList& buffers, const AudioFormat& format) {
        capturedFrames += buffers.frameCount(format);
        engine.feed(buffers, format);
    }));
    // An idle null sink's monitor may take a moment to deliver its first data.
    ASSERT_TRUE(waitUntil([&] { return capturedFrames.load() > 0; }));
    const double rate = tap.streamDescription()->sampleRate;
    const quint64 playFrom = capturedFrames.load();

    auto player = pulse.play(wavPath);
    ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 120s));
    EXPECT_THAT(player->end(), ExitedWith(0));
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

// Tools are built into <build>/tools, this binary into <build>/tests/pipeline.
QString transcribeTool()
{
    return toolPath("vt-transcribe");
}

QStringList linesStartingWith(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line.mid(prefix.size());
    return found;
}

TEST_F(TranscribeSystemTest, toolPrintsTheEventsOfAFile)
{
    const QString wavPath = work.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(speech->write(wavPath));
    const ProgramRun tool = runToEnd(transcribeTool(), {QStringLiteral("--locale"), QStringLiteral("en-US"), wavPath},
                                     toolEnvironment(), 120s);
    EXPECT_THAT(tool.end, ExitedWith(0));

    const QStringList lines = QString::fromUtf8(tool.output).split('\n', Qt::SkipEmptyParts);
    const QStringList finals = linesStartingWith(lines, QStringLiteral("final: "));
    EXPECT_FALSE(linesStartingWith(lines, QStringLiteral("volatile: ")).isEmpty());
    EXPECT_TRUE(linesStartingWith(lines, QStringLiteral("error: ")).isEmpty());
    EXPECT_LE(FliteSpeech::wordErrorRate(reference, finals.join(' ')), kMaxFileWordErrorRate)
        << lines.join('\n').toStdString();
}

TEST_F(TranscribeSystemTest, toolTranscribesLiveSystemAudio)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    const std::optional<WavFile> sentence = FliteSpeech::speak({kSentences[1]}, work.path());
    ASSERT_TRUE(sentence);
    const QString wavPath = work.filePath(QStringLiteral("sentence.wav"));
    ASSERT_TRUE(sentence->write(wavPath));

    TestProcess tool;
    tool.setProcessEnvironment(toolEnvironment(pulse.environment()));
    tool.start(transcribeTool(), {QStringLiteral("--live"), QStringLiteral("10")});
    ASSERT_TRUE(tool.waitForStarted());
    // Play once the tool's record stream is connected to the server.
    ASSERT_TRUE(waitUntil([&] { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }));
    auto player = pulse.play(wavPath);
    ASSERT_TRUE(waitUntil([&] { return player->state() == QProcess::NotRunning; }, 60s));
    ASSERT_TRUE(tool.waitForFinished(120000)) << describe(tool.end());
    EXPECT_THAT(tool.end(), ExitedWith(0));

    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString heard = linesStartingWith(lines, QStringLiteral("final: ")).join(' ');
    // Heard in full when measured; the margin allows for the monitor of an idle
    // sink losing the sentence's first moments.
    EXPECT_LE(FliteSpeech::wordErrorRate(kSentences[1], heard), 0.4) << lines.join('\n').toStdString();
}

// The sound server going away under a live transcription is reported, and
// the tool fails rather than carrying on in silence.
TEST_F(TranscribeSystemTest, toolReportsALostSoundServer)
{
    PulseServer pulse;
    ASSERT_TRUE(pulse.start()) << pulse.errorText().toStdString();
    TestProcess tool;
    tool.setProcessEnvironment(toolEnvironment(pulse.environment()));
    tool.start(transcribeTool(), {QStringLiteral("--live"), QStringLiteral("60")});
    ASSERT_TRUE(tool.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return !pulse.listShort(QStringLiteral("source-outputs")).isEmpty(); }));

    pulse.stop();
    ASSERT_TRUE(tool.waitForFinished(120000)) << describe(tool.end());
    EXPECT_THAT(tool.end(), ExitedWithFailure());
    const QString errors = QString::fromUtf8(tool.errors());
    // The tap's interruption text (the tool runs in Simplified Chinese).
    EXPECT_TRUE(errors.contains(QStringLiteral("系统音频捕获中断"))) << errors.toStdString();
}

} // namespace
