#pragma once
// One transcription result as the engine hands it to the session.
#include <QString>

struct TranscriptEvent {
    enum class Kind {
        Volatile,  // provisional text of the utterance being spoken; later events supersede it
        Finalized, // the final text of an utterance
        Error,     // the recogniser failed; text is a finished, translated message
        AudioSkipped, // the decoder fell behind and has caught up again; skippedSeconds of audio were dropped
    };

    Kind kind = Kind::Volatile;
    QString text;
    // For a final: the audio its words span, in seconds of the run's audio
    // (its first sample is 0); negative when unknown.
    double audioFrom = -1;
    double audioTo = -1;
    // For AudioSkipped: the seconds of audio dropped while the decoder was behind.
    double skippedSeconds = 0;

    static TranscriptEvent makeVolatile(const QString& text) { return {Kind::Volatile, text}; }
    static TranscriptEvent makeFinalized(const QString& text, double audioFrom = -1, double audioTo = -1)
    {
        return {Kind::Finalized, text, audioFrom, audioTo};
    }
    static TranscriptEvent makeError(const QString& text) { return {Kind::Error, text}; }
    static TranscriptEvent makeAudioSkipped(double seconds) { return {Kind::AudioSkipped, {}, -1, -1, seconds}; }

    friend bool operator==(const TranscriptEvent&, const TranscriptEvent&) = default;
};
