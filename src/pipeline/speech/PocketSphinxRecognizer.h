#pragma once
// SpeechRecognizer on PocketSphinx. Its voice-activity detection splits the audio
// into utterances: while one is in speech the partial hypothesis is reported
// (at most every kPartialInterval samples, and only when it changed); the end of
// speech ends the utterance and reports its final text.
#include "pipeline/speech/SpeechRecognizer.h"

struct ps_decoder_s;
struct cmd_ln_s;

class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // 0.1 s of audio between two looks at the partial hypothesis.
    static constexpr std::size_t kPartialInterval = kSampleRate / 10;

    // Loads the model; throws std::runtime_error when the decoder cannot start.
    explicit PocketSphinxRecognizer(const SpeechModel& model);
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    void process(std::span<const int16_t> samples, const ResultSink& sink) override;
    void finish(const ResultSink& sink) override;

    static SpeechRecognizerFactory factory();

private:
    void startUtterance();
    void endUtterance(const ResultSink& sink);
    QString hypothesis();

    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    bool m_uttStarted = false;
    bool m_inSpeech = false;
    std::size_t m_sinceLastPartial = 0;
    QString m_lastPartial;
};
