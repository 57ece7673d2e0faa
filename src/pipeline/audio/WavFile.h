#pragma once
// Reads RIFF/WAVE files of 16- or 32-bit integer or 32- or 64-bit float PCM,
// any rate and channel count, for feeding recorded audio where captured audio
// would go (tools, tests, benchmarks).
#include "pipeline/audio/AudioFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct WavFile {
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

    // The whole file: a RIFF/WAVE header and the samples.
    QByteArray serialize() const;
    bool write(const QString& path) const;

    // None with `error` set when the file cannot be read or holds another encoding.
    static std::optional<WavFile> read(const QString& path, QString* error = nullptr);
    static std::optional<WavFile> parse(const QByteArray& bytes, QString* error = nullptr);
};
