#pragma once
// The shape of captured audio as the tap hands it on: a format plus a list of
// buffers. Interleaved audio is one buffer holding every channel; planar audio is
// one buffer per channel. The buffers belong to the caller and are valid only
// during the call that receives them: copy what you keep.
#include <QString>

#include <array>
#include <cstddef>

enum class SampleType { Float32, Float64, Int16, Int32 };

struct AudioFormat {
    double sampleRate = 0;
    int channels = 0;
    SampleType sampleType = SampleType::Float32;
    bool interleaved = true;

    int bytesPerSample() const
    {
        switch (sampleType) {
        case SampleType::Int16: return 2;
        case SampleType::Float32:
        case SampleType::Int32: return 4;
        case SampleType::Float64: return 8;
        }
        return 0;
    }
    bool isFloat() const { return sampleType == SampleType::Float32 || sampleType == SampleType::Float64; }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    // e.g. "48000 Hz, 2 ch, float32, interleaved"
    QString description() const
    {
        static const char* const names[] = {"float32", "float64", "int16", "int32"};
        return QStringLiteral("%1 Hz, %2 ch, %3, %4")
            .arg(sampleRate)
            .arg(channels)
            .arg(QLatin1String(names[int(sampleType)]))
            .arg(interleaved ? QStringLiteral("interleaved") : QStringLiteral("planar"));
    }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

struct AudioBuffer {
    int channels = 0;          // channels interleaved in this buffer
    std::size_t byteSize = 0;
    const void* data = nullptr;
};

struct AudioBufferList {
    static constexpr int kMaxBuffers = 16;
    int count = 0;
    std::array<AudioBuffer, kMaxBuffers> buffers{};

    // Frames in the list, read off its first buffer.
    std::size_t frameCount(const AudioFormat& format) const
    {
        if (count <= 0 || buffers[0].channels <= 0 || format.bytesPerSample() == 0)
            return 0;
        return buffers[0].byteSize / (std::size_t(buffers[0].channels) * std::size_t(format.bytesPerSample()));
    }
};
