#pragma once
// RIFF/WAVE audio of 16- or 32-bit integer or 32- or 64-bit float PCM, at
// 8,000 to 384,000 Hz with 1 to 32 channels, held whole in memory, for feeding
// recorded audio where captured audio would go (tools, tests, benchmarks).
// WavReader reads the same files piece by piece.
#include "pipeline/audio/AudioFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct WavFile {
    static constexpr double kMinSampleRate = 8000;
    static constexpr double kMaxSampleRate = 384000;
    static constexpr int kMaxChannels = 32;
    // read() and parse() refuse longer sample data (stream it with WavReader).
    static constexpr qint64 kMaxWholeBytes = qint64(512) << 20;

    AudioFormat format; // interleaved
    QByteArray samples; // the data chunk

    std::size_t frameCount() const
    {
        const int frameBytes = format.channels * format.bytesPerSample();
        return frameBytes > 0 ? std::size_t(samples.size()) / std::size_t(frameBytes) : 0;
    }
    double durationSeconds() const { return format.sampleRate > 0 ? double(frameCount()) / format.sampleRate : 0; }

    // `frames` frames from `firstFrame` on (fewer at the end), as one interleaved
    // buffer pointing into `samples`.
    AudioBufferList slice(std::size_t firstFrame, std::size_t frames) const;
    // Interleaved `bytes` of `format` as a buffer list pointing into them.
    static AudioBufferList interleaved(const AudioFormat& format, const QByteArray& bytes);

    // The whole file: a RIFF/WAVE header and the samples.
    QByteArray serialize() const;
    bool write(const QString& path) const;

    // None with `error` set when the file cannot be read, holds another
    // encoding or an unsupported rate or channel count, or is longer than
    // kMaxWholeBytes.
    static std::optional<WavFile> read(const QString& path, QString* error = nullptr);
    static std::optional<WavFile> parse(const QByteArray& bytes, QString* error = nullptr);

    // The format a "fmt " chunk describes; none with `error` set when it is not
    // one of the above.
    static std::optional<AudioFormat> parseFormat(const QByteArray& chunk, QString* error = nullptr);
};
