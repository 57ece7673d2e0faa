#pragma once
// Converts captured audio of any float or integer sample type, layout, channel
// count and rate into what the recognisers take: 16 kHz mono signed 16-bit.
// Channels are averaged; rates other than 16 kHz go through a SincResampler.
// One converter serves one source format and keeps filter state between calls,
// so it must be used from one thread at a time (the capture thread).
#include "pipeline/audio/AudioFormat.h"
#include "pipeline/audio/SincResampler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AudioConverter {
public:
    static constexpr int kTargetRate = 16000;

    // None when the format cannot be converted (no channels, unknown sample size,
    // an implausible rate).
    static std::unique_ptr<AudioConverter> create(const AudioFormat& source);

    const AudioFormat& sourceFormat() const { return m_source; }

    // Appends the converted samples of one buffer list to `out`. A list that does
    // not match the source format (channel count, sizes, missing data) is dropped
    // and false returned.
    bool convert(const AudioBufferList& list, std::vector<int16_t>& out);

private:
    explicit AudioConverter(const AudioFormat& source);

    AudioFormat m_source;
    std::optional<SincResampler> m_resampler;
    std::vector<float> m_mono;
    std::vector<float> m_resampled;
};
