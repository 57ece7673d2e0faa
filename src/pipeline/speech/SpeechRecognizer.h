#pragma once
// The decoder behind TranscribeEngine. The engine owns one recogniser per run and
// calls it only from that run's worker thread, one call at a time; a recogniser
// never needs locking of its own. Another on-device recogniser plugs in by
// implementing this interface and being returned from the engine's factory.
#include "pipeline/speech/SpeechModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class SpeechRecognizer {
public:
    // Sample format every recogniser takes: 16 kHz, mono, signed 16-bit.
    static constexpr int kSampleRate = 16000;

    struct Result {
        QString text;
        bool isFinal = false; // end of an utterance; otherwise a provisional text
        // For a final: the stretch of audio its words span, in seconds of the
        // audio this recogniser was given (its first sample is 0); negative
        // when the recogniser does not know.
        double audioFrom = -1;
        double audioTo = -1;
        // For a final: the utterance ended because the speaker paused (the
        // recogniser heard silence after it), not because input ended or a
        // long stretch of speech was finalised piecewise. The engine ends such
        // a final with a sentence mark when the recogniser wrote none.
        bool endsAtPause = false;
    };
    using ResultSink = std::function<void(const Result&)>;

    virtual ~SpeechRecognizer() = default;

    // Decodes the next stretch of audio and reports what it now hears. Throws a
    // std::exception when decoding fails; the run then ends.
    virtual void process(std::span<const int16_t> samples, const ResultSink& sink) = 0;
    // End of input: reports the final text of an utterance still open.
    virtual void finish(const ResultSink& sink) = 0;
};

// Builds a recogniser for a model; throws a std::exception when it cannot.
// Called on the run's worker thread (loading a model takes a while).
using SpeechRecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>(const SpeechModel&)>;
