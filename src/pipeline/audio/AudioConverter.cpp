/*
 * Turns capture buffers into 16 kHz mono 16-bit samples. convert checks each buffer against the
 * source format, averages all channels into m_mono, resamples when the rate differs, and appends
 * clamped values to the caller's vector; m_mono and m_resampled are reused across calls.
 */
#include "pipeline/audio/AudioConverter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kMinRate = 1000;
constexpr double kMaxRate = 768000;

inline float sampleAt(const unsigned char* p, SampleType type)
{
    switch (type) {
    case SampleType::Float32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        // Non-finite floats become silence instead of passing NaN or infinity on.
        return std::isfinite(v) ? v : 0.0f;
    }
    case SampleType::Float64: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return std::isfinite(v) ? float(v) : 0.0f;
    }
    case SampleType::Int16: {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        // Integers are scaled so that their full range maps onto [-1, 1): -32768 gives -1.0.
        return float(v) / 32768.0f;
    }
    case SampleType::Int32: {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return float(double(v) / 2147483648.0);
    }
    }
    return 0.0f;
}

inline int16_t toInt16(float v)
{
    // The same scale as reading 16-bit input, so 16-bit audio passes unchanged.
    const float scaled = std::nearbyint(v * 32768.0f);
    // Catches 1.0 and above: 1.0 scales to 32768, past the int16 range, and becomes 32767.
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return int16_t(scaled);
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::create(const AudioFormat& source)
{
    // Refuses invalid formats, a sample size of zero, a channel count above kMaxBuffers×64, and
    // rates outside 1000–768000 Hz.
    if (!source.isValid() || source.bytesPerSample() == 0 || source.channels > AudioBufferList::kMaxBuffers * 64
        || !(source.sampleRate >= kMinRate && source.sampleRate <= kMaxRate))
        return nullptr;
    return std::unique_ptr<AudioConverter>(new AudioConverter(source));
}

AudioConverter::AudioConverter(const AudioFormat& source)
    : m_source(source)
{
    // At exactly 16 kHz no resampler is created, and the averaged samples pass straight through.
    if (source.sampleRate != kTargetRate)
        m_resampler.emplace(source.sampleRate, double(kTargetRate));
}

bool AudioConverter::convert(const AudioBufferList& list, std::vector<int16_t>& out)
{
    if (list.count <= 0 || list.count > AudioBufferList::kMaxBuffers)
        return false;
    const std::size_t bps = std::size_t(m_source.bytesPerSample());
    int channels = 0;
    std::size_t frames = SIZE_MAX;
    for (int b = 0; b < list.count; ++b) {
        const AudioBuffer& buffer = list.buffers[std::size_t(b)];
        // A non-empty buffer without data, or one whose byte count is not a whole number of
        // frames, drops the whole list.
        if (buffer.channels <= 0 || (buffer.byteSize > 0 && !buffer.data))
            return false;
        const std::size_t frameBytes = std::size_t(buffer.channels) * bps;
        if (buffer.byteSize % frameBytes != 0)
            return false;
        channels += buffer.channels;
        // Buffers of unequal length are cut to the shortest: two one-channel Float32 buffers of
        // 4096 and 2048 bytes give 512 frames. Their channels together must match the source
        // count.
        frames = std::min(frames, buffer.byteSize / frameBytes);
    }
    if (channels != m_source.channels)
        return false;
    // A list with no frames appends nothing but still counts as converted.
    if (frames == 0)
        return true;

    // Average every channel into one.
    m_mono.assign(frames, 0.0f);
    for (int b = 0; b < list.count; ++b) {
        const AudioBuffer& buffer = list.buffers[std::size_t(b)];
        const auto* bytes = static_cast<const unsigned char*>(buffer.data);
        const std::size_t stride = std::size_t(buffer.channels) * bps;
        for (std::size_t f = 0; f < frames; ++f) {
            const unsigned char* frame = bytes + f * stride;
            float sum = 0;
            for (int c = 0; c < buffer.channels; ++c)
                sum += sampleAt(frame + std::size_t(c) * bps, m_source.sampleType);
            m_mono[f] += sum;
        }
    }
    // Divides by the channel count across all buffers, so two mono buffers holding 0.5 and 0.3
    // average to 0.4.
    const float scale = 1.0f / float(channels);

    const std::vector<float>* mono = &m_mono;
    for (float& v : m_mono)
        v *= scale;
    if (m_resampler) {
        m_resampled.clear();
        m_resampler->process(m_mono.data(), m_mono.size(), m_resampled);
        mono = &m_resampled;
    }
    out.reserve(out.size() + mono->size());
    for (float v : *mono)
        out.push_back(toInt16(v));
    return true;
}
