#pragma once
// SpeechRecognizer on PocketSphinx. Its voice-activity detection splits the audio
// into utterances: while one is in speech the partial hypothesis is reported
// (at most every kPartialInterval samples, and only when it changed), without
// the word still being heard (ProvisionalText); the end of
// speech ends the utterance and reports its final text, marked as ending at a
// pause; the final of an utterance cut short by the end of input is not.
//
// An utterance ends at a short pause (kEndSilenceFrames of silence), so a later
// revision of the hypothesis reaches back over a few seconds, not over a whole
// passage. Speech without such a pause is finalised piecewise: once the open
// stretch is kLongStretch long, the words that ended at least kSettledLag
// before the decoding front are reported as a final and dropped from every
// later hypothesis, so no final covers much more than kLongStretch. The
// decoder itself keeps the whole utterance (cutting it mid-speech would lose
// the audio its voice detection needs to start again).
#include "pipeline/speech/SpeechRecognizer.h"

struct ps_decoder_s;
struct cmd_ln_s;

class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // The search bounds the application decodes with (see SearchBounds);
    // bench_transcribe measures them against the library's own.
    static constexpr int kStandardMaxHmms = 3000;
    static constexpr int kStandardMaxWords = 10;

    // Bounds on the decoder's search per 10 ms frame. Noise under speech keeps
    // many more hypotheses inside the library's wide beams; unbounded, a frame
    // of noisy speech costs several times one of clean speech and the decoder
    // falls behind real time on a busy machine. Zero or negative: the
    // library's own value.
    struct SearchBounds {
        int maxHmmsPerFrame = 0;  // -maxhmmpf: active HMMs kept per frame
        int maxWordsPerFrame = 0; // -maxwpf: distinct words ending per frame
        double beam = 0;          // -beam: HMMs kept relative to the best
        double wordBeam = 0;      // -wbeam: word exits kept relative to the best
        double phoneBeam = 0;     // -pbeam: phone transitions kept relative to the best

        // What the application decodes with.
        static SearchBounds standard();
    };

    // 0.1 s of audio between two looks at the partial hypothesis.
    static constexpr std::size_t kPartialInterval = kSampleRate / 10;
    // Silence (10 ms frames) that ends an utterance: 0.3 s. Sentence ends in
    // connected speech pause for about 0.33 to 0.42 s.
    static constexpr int kEndSilenceFrames = 30;
    // Audio of one open stretch after which its settled words are finalised.
    static constexpr std::size_t kLongStretch = std::size_t(kSampleRate) * 10;
    // How far (10 ms frames) behind the decoding front a word must have ended
    // to be finalised early.
    static constexpr int kSettledLag = 30;

    // Loads the model; throws std::runtime_error when the decoder cannot start.
    explicit PocketSphinxRecognizer(const SpeechModel& model);
    PocketSphinxRecognizer(const SpeechModel& model, const SearchBounds& bounds);
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    void process(std::span<const int16_t> samples, const ResultSink& sink) override;
    void finish(const ResultSink& sink) override;

    static SpeechRecognizerFactory factory();

private:
    void startUtterance();
    // Reports the utterance's final; `atPause` when its end of speech was heard
    // (not the end of input).
    void endUtterance(const ResultSink& sink, bool atPause);
    QString hypothesis();
    // The hypothesis' words after the early-finalised ones (all of them when
    // none was finalised); words ending after `until` (a frame) are left out
    // when `until` is not negative. `firstStart` and `lastEnd` receive the
    // start frame of the first word taken and the end frame of the last (-1
    // when none).
    QString wordsAfterBoundary(int until = -1, int* firstStart = nullptr, int* lastEnd = nullptr);
    // A final of `text` whose words span the decoder frames firstStart..lastEnd.
    Result finalResult(const QString& text, int firstStart, int lastEnd) const;
    void finalizeSettledWords(const ResultSink& sink);

    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    bool m_uttStarted = false;
    bool m_inSpeech = false;
    std::size_t m_sinceLastPartial = 0;
    std::size_t m_stretch = 0; // speech samples since the utterance began or its last early final
    int m_boundary = -1;       // end frame of the last early-finalised word; -1 when none
    QString m_lastPartial;
    std::size_t m_samplesGiven = 0; // all audio passed to process()
    int m_frameRate = 100;          // decoder frames per second
};
