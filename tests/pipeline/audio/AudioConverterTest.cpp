/*
 * Tests the converter that takes captured audio of any sample type, channel count, layout and rate
 * and yields one int16 stream at 16 kHz. Captured encodes a mono float signal into interleaved or
 * planar buffer lists, tone makes the signal, and convertAll feeds it in 10 ms pieces. amplitudeAt
 * and rms then measure the output: pitch and level across six formats, rejection of tones above 8
 * kHz, independence from piece size, channel averaging with clipping, and refusal of bad formats
 * and buffers.
 */
#include "pipeline/audio/AudioConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Audio of one format as the capture thread would hand it on: interleaved in one
// buffer, or planar with one buffer per channel.
class Captured {
public:
    // Copies mono[first, first+frames) into every channel. Interleaved gives one buffer with each
    // frame's channels side by side; planar gives one buffer per channel. For example, 480 frames
    // of int16 stereo interleaved make one buffer of 480×2×2 = 1920 bytes.
    Captured(const AudioFormat& format, const std::vector<float>& mono, std::size_t first, std::size_t frames)
    {
        const int bps = format.bytesPerSample();
        const int perBuffer = format.interleaved ? format.channels : 1;
        const int buffers = format.interleaved ? 1 : format.channels;
        m_bytes.resize(std::size_t(buffers));
        for (int b = 0; b < buffers; ++b) {
            auto& bytes = m_bytes[std::size_t(b)];
            bytes.resize(frames * std::size_t(perBuffer * bps));
            for (std::size_t f = 0; f < frames; ++f)
                for (int c = 0; c < perBuffer; ++c)
                    encode(format.sampleType, mono[first + f], &bytes[(f * std::size_t(perBuffer) + std::size_t(c)) * std::size_t(bps)]);
            // Each entry is {channels in the buffer, byte size, data}, and data points into
            // m_bytes, so the list stays valid only while this object lives.
            list.buffers[std::size_t(b)] = {perBuffer, bytes.size(), bytes.data()};
        }
        list.count = buffers;
    }

    AudioBufferList list;

private:
    // Float samples in [-1, 1] are scaled to the integer full range and rounded; for example, 0.5
    // becomes lround(16383.5) = 16384 for Int16.
    static void encode(SampleType type, float v, unsigned char* out)
    {
        switch (type) {
        case SampleType::Float32: std::memcpy(out, &v, 4); break;
        case SampleType::Float64: { const double d = v; std::memcpy(out, &d, 8); break; }
        case SampleType::Int16: { const int16_t i = int16_t(std::lround(v * 32767.0f)); std::memcpy(out, &i, 2); break; }
        case SampleType::Int32: { const int32_t i = int32_t(std::llround(double(v) * 2147483647.0)); std::memcpy(out, &i, 4); break; }
        }
    }
    std::vector<std::vector<unsigned char>> m_bytes;
};

std::vector<float> tone(double hz, double rate, std::size_t frames, double amplitude)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return samples;
}

// Converts `mono` (the same signal in every channel) in 10 ms pieces.
std::vector<int16_t> convertAll(const AudioFormat& format, const std::vector<float>& mono, std::size_t piece = 0)
{
    // The helper returns a vector, so it uses EXPECT, not ASSERT, and gives back an empty result
    // when creation fails.
    auto converter = AudioConverter::create(format);
    EXPECT_TRUE(converter);
    std::vector<int16_t> out;
    if (!converter)
        return out;
    // The default piece is 10 ms: 480 frames at 48 kHz, and 220 at 22.05 kHz, where the half frame
    // is truncated.
    if (piece == 0)
        piece = std::size_t(format.sampleRate / 100);
    for (std::size_t first = 0; first < mono.size(); first += piece) {
        // The last piece holds only what remains: 22050 frames in 220-frame pieces give 100 full
        // pieces and then 50.
        const Captured captured(format, mono, first, std::min(piece, mono.size() - first));
        EXPECT_TRUE(converter->convert(captured.list, out));
    }
    return out;
}

// Amplitude of the `hz` component over samples [from, to) at 16 kHz.
double amplitudeAt(const std::vector<int16_t>& s, double hz, std::size_t from, std::size_t to)
{
    // Correlates with a single frequency. A sine of amplitude A over whole periods sums to about
    // A·N/2, so 2·|sum|/N gives A in int16 units, and dividing by 32767 gives it as a fraction of
    // full scale.
    double re = 0, im = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double phase = 2 * std::numbers::pi * hz * double(i) / 16000.0;
        re += s[i] * std::cos(phase);
        im += s[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / double(to - from) / 32767.0;
}

// Normalised to full scale, so a full-scale sine gives about 0.707.
double rms(const std::vector<int16_t>& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from)) / 32767.0;
}

struct FormatCase {
    const char* name;
    AudioFormat format;
};

class AudioConverterFormats : public ::testing::TestWithParam<FormatCase> {};

// One second of a 440 Hz tone in any format comes out as one second at 16 kHz
// with the tone's amplitude and almost nothing else.
TEST_P(AudioConverterFormats, keepsDurationAmplitudeAndPitch)
{
    const AudioFormat format = GetParam().format;
    // One second of input at the format's own rate, at half full scale.
    const auto out = convertAll(format, tone(440, format.sampleRate, std::size_t(format.sampleRate), 0.5));

    // The resampler holds back its filter's half width (a few ms).
    EXPECT_NEAR(double(out.size()), 16000.0, 16000 * 0.006) << GetParam().name;
    // Measured over samples 2000 to 14000, away from both ends of the output.
    const double amplitude = amplitudeAt(out, 440, 2000, 14000);
    EXPECT_NEAR(amplitude, 0.5, 0.01) << GetParam().name;
    // Everything but the tone (distortion, aliases, noise) stays 40 dB under it.
    const double total = rms(out, 2000, 14000);
    // Total power is tone power plus residue power. With amplitude 0.5 the tone's RMS is about
    // 0.354, so the residue must stay under 0.00354; max() keeps rounding from taking a square
    // root of a negative number.
    const double toneRms = amplitude / std::sqrt(2.0);
    EXPECT_LT(std::sqrt(std::max(0.0, total * total - toneRms * toneRms)), toneRms * 0.01) << GetParam().name;
}

// The formats cover all four sample types, 1, 2 and 6 channels, both layouts, and rates from 8 kHz
// to 96 kHz, including 16 kHz, where the rate does not change.
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioConverterFormats,
    ::testing::Values(FormatCase{"float32 stereo 48k", {48000, 2, SampleType::Float32, true}},
                      FormatCase{"int16 mono 44.1k", {44100, 1, SampleType::Int16, true}},
                      FormatCase{"int32 planar stereo 22.05k", {22050, 2, SampleType::Int32, false}},
                      FormatCase{"float64 mono 16k", {16000, 1, SampleType::Float64, true}},
                      FormatCase{"int16 mono 8k", {8000, 1, SampleType::Int16, true}},
                      FormatCase{"float32 planar 6ch 96k", {96000, 6, SampleType::Float32, false}}),
    [](const auto& info) {
        // gtest parameter names allow only letters, digits and underscores, so "float32 stereo
        // 48k" becomes "float32_stereo_48k".
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A tone above the new Nyquist frequency must be filtered out, not folded down
// (plain decimation would turn 11 kHz into a loud 5 kHz tone).
TEST(AudioConverterTest, filtersWhatWouldAlias)
{
    const AudioFormat format{48000, 1, SampleType::Float32, true};
    // All three tones lie above 8 kHz, half the 16 kHz output rate; their output RMS must stay
    // under 0.3% of the input amplitude.
    for (double hz : {8800.0, 11000.0, 20000.0}) {
        const auto out = convertAll(format, tone(hz, 48000, 48000, 0.5));
        EXPECT_LT(rms(out, 2000, 14000), 0.5 * 0.003) << hz << " Hz";
    }
}

TEST(AudioConverterTest, pieceSizeDoesNotChangeTheResult)
{
    const AudioFormat format{44100, 2, SampleType::Float32, true};
    const auto signal = tone(1000, 44100, 44100, 0.4);
    const auto whole = convertAll(format, signal, signal.size());
    // 97 frames do not divide 44100 (454 pieces and 62 left over), so the pieces split frames at
    // many different points; one LSB of difference is allowed.
    const auto pieces = convertAll(format, signal, 97);
    ASSERT_EQ(whole.size(), pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_LE(std::abs(whole[i] - pieces[i]), 1) << "sample " << i;
}

TEST(AudioConverterTest, averagesChannelsAndClipsToSixteenBits)
{
    const AudioFormat format{16000, 2, SampleType::Float32, true};
    auto converter = AudioConverter::create(format);
    ASSERT_TRUE(converter);
    // Stereo frames in order: (1,1)→32767, (-1,-1)→-32768, (2,2) clips to 32767, (0.5,-0.5)
    // averages to 0, (NaN,0.25)→4096, (INFINITY,0)→0. The last two show a non-finite sample
    // counting as zero, e.g. (0+0.25)/2 = 0.125 → 4096.
    const float frames[] = {1.0f, 1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 0.5f, -0.5f, NAN, 0.25f, INFINITY, 0.0f};
    AudioBufferList list;
    list.count = 1;
    list.buffers[0] = {2, sizeof frames, frames};
    std::vector<int16_t> out;
    ASSERT_TRUE(converter->convert(list, out));
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, 0, 4096, 0}));
}

TEST(AudioConverterTest, rejectsWhatDoesNotMatchTheFormat)
{
    // Refused: zero or negative channels, 65535 channels, non-finite rates, and the rates 0, 500,
    // 999 and 768001; the formats above show 8000 and 96000 accepted.
    const AudioFormat refused[] = {
        {0, 2, SampleType::Float32, true},       {48000, 0, SampleType::Float32, true},
        {500, 1, SampleType::Int16, true},       {999, 1, SampleType::Int16, true},
        {768001, 1, SampleType::Int16, true},    {NAN, 1, SampleType::Int16, true},
        {INFINITY, 1, SampleType::Int16, true},  {16000, 65535, SampleType::Int16, true},
        {16000, -2, SampleType::Int16, false},
    };
    for (const AudioFormat& format : refused)
        EXPECT_FALSE(AudioConverter::create(format)) << format.description().toStdString();

    auto converter = AudioConverter::create({48000, 2, SampleType::Int16, true});
    ASSERT_TRUE(converter);
    // Six zeroed samples make 12 bytes, three stereo frames.
    const int16_t samples[6] = {};
    std::vector<int16_t> out;
    AudioBufferList wrongChannels;
    wrongChannels.count = 1;
    // The buffer claims one channel against a two-channel format.
    wrongChannels.buffers[0] = {1, sizeof samples, samples};
    EXPECT_FALSE(converter->convert(wrongChannels, out));
    AudioBufferList partialFrame;
    partialFrame.count = 1;
    // Ten bytes are two and a half stereo frames.
    partialFrame.buffers[0] = {2, sizeof samples - 2, samples};
    EXPECT_FALSE(converter->convert(partialFrame, out));
    AudioBufferList noData;
    noData.count = 1;
    // The size is non-zero but the data pointer is null.
    noData.buffers[0] = {2, sizeof samples, nullptr};
    EXPECT_FALSE(converter->convert(noData, out));
    // None of the refused calls wrote anything to out.
    EXPECT_TRUE(out.empty());
}

} // namespace
