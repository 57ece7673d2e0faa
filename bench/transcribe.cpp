// Transcription speed of a 30-second English recording, as a share of its
// duration (real-time factor: 0.25 means 30 s of speech take 7.5 s), for
//   BareDecoder    PocketSphinx alone: the decoder and its voice-activity
//                  utterance ends, no partial hypotheses, on the calling thread
//   Recognizer     our PocketSphinxRecognizer (adds partial hypotheses) alone
//   Engine/16k     TranscribeEngine fed 10 ms buffers of the same 16 kHz audio
//   Engine/48kStereo  the same speech as 48 kHz float stereo (adds conversion)
//   RecognizerCost/<bounds>/<clean|noisy>
//                  PocketSphinxRecognizer on about a minute of meeting
//                  sentences, clean and with soft pink noise under them, for
//                  each set of search bounds in kBoundsTried: the decoding
//                  thread's CPU seconds per second of audio (cpu_per_audio_s)
//                  and the word error rate of its finals (wer)
// Model loading is not timed. After the runs the engine's overhead over the
// bare decoder on the same audio is printed, and the cost of noisy speech over
// clean speech for each set of bounds.
#include "../tests/support/FliteSpeech.h"
#include "../tests/support/NoisySpeech.h"
#include "pipeline/speech/PocketSphinxRecognizer.h"
#include "pipeline/audio/SincResampler.h"
#include "pipeline/speech/TranscribeEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <pocketsphinx.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

constexpr double kSeconds = 30.0;
constexpr std::size_t kPiece = 160; // 10 ms at 16 kHz

const QStringList kSentences = FliteSpeech::meetingSentences() + QStringList{
    QStringLiteral("Our sales grew by ten percent compared with last year."),
    QStringLiteral("I would like to hear what the design team thinks."),
};

// Exactly 30 s of speech at 16 kHz mono 16-bit, made once.
const WavFile& speech16k()
{
    static const WavFile wav = [] {
        QTemporaryDir work;
        std::optional<WavFile> spoken = FliteSpeech::speak(kSentences, work.path(), 0.8);
        if (!spoken)
            throw std::runtime_error("flite could not make the recording");
        WavFile wav = *spoken;
        const qsizetype bytes = qsizetype(kSeconds * 16000) * 2;
        while (wav.samples.size() < bytes)
            wav.samples += spoken->samples;
        wav.samples.truncate(bytes);
        return wav;
    }();
    return wav;
}

// The same speech as 48 kHz float32 stereo, as a sound server might deliver it.
const WavFile& speech48kStereo()
{
    static const WavFile wav = [] {
        const WavFile& source = speech16k();
        const auto* s = reinterpret_cast<const int16_t*>(source.samples.constData());
        std::vector<float> mono(source.frameCount());
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = float(s[i]) / 32768.0f;
        SincResampler up(16000, 48000);
        std::vector<float> upsampled;
        up.process(mono.data(), mono.size(), upsampled);
        WavFile wav;
        wav.format = AudioFormat{48000, 2, SampleType::Float32, true};
        wav.samples.resize(qsizetype(upsampled.size() * 2 * sizeof(float)));
        auto* out = reinterpret_cast<float*>(wav.samples.data());
        for (std::size_t i = 0; i < upsampled.size(); ++i)
            out[2 * i] = out[2 * i + 1] = upsampled[i];
        return wav;
    }();
    return wav;
}

// The sentences once each after a pause, twice over (about 56 s).
constexpr int kMeetingRounds = 2;
struct MeetingSpeech {
    WavFile clean;
    WavFile noisy;
    QString reference;
};
const MeetingSpeech& meetingSpeech()
{
    static const MeetingSpeech speech = [] {
        QTemporaryDir work;
        const std::optional<WavFile> once = FliteSpeech::speak(kSentences, work.path(), 0.8);
        if (!once)
            throw std::runtime_error("flite could not make the recording");
        MeetingSpeech made;
        made.clean = *once;
        for (int round = 1; round < kMeetingRounds; ++round)
            made.clean.samples += once->samples;
        const std::optional<WavFile> noisy = NoisySpeech::withPinkNoise(made.clean, work.path());
        if (!noisy)
            throw std::runtime_error("sox could not mix the noisy recording");
        made.noisy = *noisy;
        for (int round = 0; round < kMeetingRounds; ++round)
            made.reference += kSentences.join(u' ') + u' ';
        return made;
    }();
    return speech;
}

SpeechModel systemModel()
{
    const std::optional<SpeechModel> model = ModelStore().installedModel(QStringLiteral("en-US"));
    if (!model)
        throw std::runtime_error("the en-US model is not installed");
    return *model;
}

std::map<std::string, double> g_secondsPerRun; // wall time of one pass, by benchmark

void report(benchmark::State& state, const char* name, double totalSeconds)
{
    const double perRun = totalSeconds / double(state.iterations());
    g_secondsPerRun[name] = perRun;
    state.counters["realtime_factor"] = perRun / kSeconds;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_BareDecoder(benchmark::State& state)
{
    const SpeechModel model = systemModel();
    const QByteArray hmm = model.acousticModel.toLocal8Bit(), lm = model.languageModel.toLocal8Bit(),
                     dict = model.dictionary.toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    ps_decoder_t* decoder = ps_init(config);
    const WavFile& wav = speech16k();
    const auto* samples = reinterpret_cast<const int16_t*>(wav.samples.constData());
    std::size_t words = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ps_start_utt(decoder);
        bool inSpeech = false;
        for (std::size_t at = 0; at < wav.frameCount(); at += kPiece) {
            ps_process_raw(decoder, samples + at, std::min(kPiece, wav.frameCount() - at), FALSE, FALSE);
            const bool now = ps_get_in_speech(decoder);
            if (!now && inSpeech) {
                ps_end_utt(decoder);
                int32 score;
                if (const char* hyp = ps_get_hyp(decoder, &score))
                    words += QString::fromUtf8(hyp).split(' ', Qt::SkipEmptyParts).size();
                ps_start_utt(decoder);
            }
            inSpeech = now;
        }
        ps_end_utt(decoder);
        total += since(start);
    }
    benchmark::DoNotOptimize(words);
    report(state, "BareDecoder", total);
    ps_free(decoder);
    cmd_ln_free_r(config);
}

void BM_Recognizer(benchmark::State& state)
{
    PocketSphinxRecognizer recognizer(systemModel());
    const WavFile& wav = speech16k();
    const auto* samples = reinterpret_cast<const int16_t*>(wav.samples.constData());
    std::size_t results = 0;
    const auto sink = [&results](const SpeechRecognizer::Result&) { ++results; };
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (std::size_t at = 0; at < wav.frameCount(); at += kPiece)
            recognizer.process({samples + at, std::min(kPiece, wav.frameCount() - at)}, sink);
        recognizer.finish(sink);
        total += since(start);
    }
    benchmark::DoNotOptimize(results);
    report(state, "Recognizer", total);
}

// Search bounds measured side by side; zero leaves the library's value.
struct TriedBounds {
    const char* name;
    PocketSphinxRecognizer::SearchBounds bounds;
};
const TriedBounds kBoundsTried[] = {
    {"library", {}},
    {"standard", PocketSphinxRecognizer::SearchBounds::standard()},
    {"hmm2000", {2000, 0, 0, 0, 0}},
    {"hmm3000", {3000, 0, 0, 0, 0}},
    {"hmm3000_wpf10_beam1e-40", {3000, 10, 1e-40, 1e-25, 1e-40}},
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::map<std::string, double> g_cpuPerAudioSecond; // by "<bounds>/<clean|noisy>"

void BM_RecognizerCost(benchmark::State& state)
{
    const TriedBounds& tried = kBoundsTried[state.range(0)];
    const bool noisy = state.range(1) != 0;
    const MeetingSpeech& speech = meetingSpeech();
    const WavFile& wav = noisy ? speech.noisy : speech.clean;
    const auto* samples = reinterpret_cast<const int16_t*>(wav.samples.constData());
    QStringList finals;
    const auto sink = [&finals](const SpeechRecognizer::Result& result) {
        if (result.isFinal && !result.text.isEmpty())
            finals << result.text;
    };
    double cpu = 0;
    for (auto _ : state) {
        finals.clear();
        PocketSphinxRecognizer recognizer(systemModel(), tried.bounds); // loading is not timed
        const double start = threadCpuSeconds();
        for (std::size_t at = 0; at < wav.frameCount(); at += kPiece)
            recognizer.process({samples + at, std::min(kPiece, wav.frameCount() - at)}, sink);
        recognizer.finish(sink);
        cpu += threadCpuSeconds() - start;
    }
    const double perAudioSecond = cpu / double(state.iterations()) / wav.durationSeconds();
    const std::string key = std::string(tried.name) + (noisy ? "/noisy" : "/clean");
    g_cpuPerAudioSecond[key] = perAudioSecond;
    state.SetLabel(key);
    state.counters["cpu_per_audio_s"] = perAudioSecond;
    state.counters["wer"] = FliteSpeech::wordErrorRate(speech.reference, finals.join(u' '));
}

void runEngine(benchmark::State& state, const WavFile& wav, const char* name)
{
    TranscribeEngine engine;
    std::size_t finals = 0;
    const std::size_t piece = std::size_t(wav.format.sampleRate / 100);
    double total = 0;
    for (auto _ : state) {
        QCoro::waitFor(engine.start(QStringLiteral("en-US"), [&finals](const TranscriptEvent& e) {
            finals += e.kind == TranscriptEvent::Kind::Finalized;
        })); // loads the model: not timed
        const auto start = Clock::now();
        for (std::size_t at = 0; at < wav.frameCount(); at += piece) {
            // As fast as the decoder takes it, without overrunning its queue (and
            // without a busy feeder competing with the decoder for the CPU).
            while (engine.pendingBuffers() >= 128)
                QThread::msleep(2);
            engine.feed(wav.slice(at, piece), wav.format);
        }
        QCoro::waitFor(engine.finish());
        total += since(start);
    }
    if (engine.droppedBuffers() > 0)
        state.SkipWithError("the engine dropped audio");
    benchmark::DoNotOptimize(finals);
    report(state, name, total);
}

void BM_Engine16k(benchmark::State& state) { runEngine(state, speech16k(), "Engine/16k"); }
void BM_Engine48kStereo(benchmark::State& state) { runEngine(state, speech48kStereo(), "Engine/48kStereo"); }

BENCHMARK(BM_BareDecoder)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recognizer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine16k)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine48kStereo)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecognizerCost)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kBoundsTried)) - 1, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto bare = g_secondsPerRun.find("BareDecoder");
    if (bare != g_secondsPerRun.end()) {
        for (const char* name : {"Recognizer", "Engine/16k", "Engine/48kStereo"}) {
            const auto it = g_secondsPerRun.find(name);
            if (it != g_secondsPerRun.end())
                std::printf("%s: %.2f s per 30 s (factor %.3f), %+.1f %% over the bare decoder\n", name, it->second,
                            it->second / kSeconds, (it->second / bare->second - 1.0) * 100.0);
        }
    }
    for (const TriedBounds& tried : kBoundsTried) {
        const auto clean = g_cpuPerAudioSecond.find(std::string(tried.name) + "/clean");
        const auto noisy = g_cpuPerAudioSecond.find(std::string(tried.name) + "/noisy");
        if (clean != g_cpuPerAudioSecond.end() && noisy != g_cpuPerAudioSecond.end())
            std::printf("%s: %.3f CPU s per audio s clean, %.3f noisy (%.2fx)\n", tried.name, clean->second,
                        noisy->second, noisy->second / clean->second);
    }
    return 0;
}
