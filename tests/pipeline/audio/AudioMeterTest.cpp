/*
 * Checks AudioMeter against a FakeClock. The meter's level is six times the RMS of every eighth
 * sample of a Float32 buffer, capped at 1, and it also stamps the time of the last buffer and of
 * the last loud one. The fixture hands each buffer to ingest and then moves the fake clock on by
 * 0.25 s, so the next buffer always falls outside the meter's computing interval. Tests that must
 * stay inside that interval call ingest directly. The table cases share one fixture and call reset
 * before each case, so every case starts with a cleared level and fresh timestamps. The last test
 * converts levels back to dBFS with the static levelToDbfs.
 */
#include "pipeline/audio/AudioMeter.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A 16 kHz Float32 format shared by every test here; channels defaults to mono, and only the
// stereo test passes 2.
AudioFormat floatFormat(int channels = 1)
{
    return AudioFormat{16000, channels, SampleType::Float32, true};
}

// Wraps the vector's storage, without copying, as the only buffer of the list, so the vector must
// outlive each ingest of the list; byteSize is in bytes, so 1600 floats give 6400.
AudioBufferList listOf(const std::vector<float>& samples, int channels = 1)
{
    AudioBufferList list;
    list.count = 1;
    list.buffers[0] = {channels, samples.size() * sizeof(float), samples.data()};
    return list;
}

// The default 441 Hz does not divide the 2000 Hz at which every eighth sample comes, so the
// samples the meter reads spread over the whole cycle and their RMS stays close to amplitude /
// sqrt 2.
std::vector<float> sine(double amplitude, int count, double hz = 441.0)
{
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * i / 16000.0));
    return samples;
}

class AudioMeterTest : public ::testing::Test {
protected:
    // Feeds one buffer, then moves past the 0.1 s interval for the next one.
    void feed(const std::vector<float>& samples, const AudioFormat& format = floatFormat(), int channels = 1)
    {
        meter.ingest(listOf(samples, channels), format);
        clock.advance(0.25);
    }

    FakeClock clock;
    // The meter is built on the fake clock, so each interval check sees exactly the advances the
    // tests make.
    AudioMeter meter{clock};
};

TEST_F(AudioMeterTest, LevelIsSixTimesTheRmsOfEveryEighthSampleCappedAtOne)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        double level;
        bool loud;
    };
    // Worked numbers: sine 0.1 has RMS 0.0707, so 6 × 0.0707 = 0.424; sine 0.5 gives 2.12, which
    // is capped to 1; the square wave flips sign every eight samples, so each sample read is ±1
    // and 6 is capped to 1; constants 0.003 and 0.004 give 0.018 and 0.024, so the loud threshold
    // lies between those two levels.
    const std::vector<Case> cases = {
        {"silence", std::vector<float>(1600, 0.0f), 0.0, false},
        {"sine 0.1 (rms 0.0707)", sine(0.1, 16000), 6 * 0.1 / std::numbers::sqrt2, true},
        {"sine 0.01", sine(0.01, 16000), 6 * 0.01 / std::numbers::sqrt2, true},
        {"full scale square", [] { std::vector<float> s(1600); for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 8) % 2 ? 1.0f : -1.0f; return s; }(), 1.0, true},
        {"sine 0.5 is capped", sine(0.5, 16000), 1.0, true},
        {"constant 0.003 stays below the threshold", std::vector<float>(1600, 0.003f), 0.018, false},
        {"constant 0.004 is loud", std::vector<float>(1600, 0.004f), 0.024, true},
        // Only sample 0 is read: 0.1 -> 0.6.
        {"seven samples use sample 0 alone", {0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, 0.6, true},
        // Samples 0 and 8 are read, but the divisor is 9 / 8 = 1: sqrt(0.02) * 6.
        {"nine samples divide by one", {0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.1f}, 6 * std::sqrt(0.02), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // reset stamps lastLoudAt with the current time and lets the next buffer compute at once;
        // the 1 s advance then keeps resetAt apart from fedAt, so the last check can tell a quiet
        // case from a loud one.
        meter.reset();
        const double resetAt = clock.uptime();
        clock.advance(1.0);
        const double fedAt = clock.uptime();
        feed(c.samples);
        const auto r = meter.reading();
        // The tolerance is 1% of the expected level but never under 0.0001, so silence must also
        // read near zero.
        EXPECT_NEAR(r.level, c.level, 0.01 * std::max(c.level, 0.01));
        EXPECT_DOUBLE_EQ(r.lastIOAt, fedAt);
        EXPECT_DOUBLE_EQ(r.lastLoudAt, c.loud ? fedAt : resetAt);
    }
}

TEST_F(AudioMeterTest, InterleavedStereoReadsOneChannel)
{
    // The expected 0.3 is 6 × 0.05, the left channel alone; had the right channel's 0.9 counted,
    // the level would have been capped at 1.
    std::vector<float> samples(3200);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 2 == 0 ? 0.05f : 0.9f; // left quiet, right loud
    feed(samples, floatFormat(2), 2);
    EXPECT_NEAR(meter.reading().level, 0.3, 1e-6);
}

TEST_F(AudioMeterTest, BuffersThatAreNotFloat32OnlyStampTheTime)
{
    // A Float32 buffer first sets a non-zero level and a lastLoudAt for the later buffers to be
    // compared against.
    feed(sine(0.1, 1600));
    const double level = meter.reading().level;
    const double loudAt = meter.reading().lastLoudAt;
    for (SampleType type : {SampleType::Float64, SampleType::Int16, SampleType::Int32}) {
        // The same loud samples are labelled with each other sample type; feed moves the clock
        // past the interval, so only the type keeps them from being measured, and lastIOAt still
        // moves to the time of the feed.
        const double fedAt = clock.uptime();
        feed(std::vector<float>(1600, 0.9f), AudioFormat{16000, 1, type, true});
        const auto r = meter.reading();
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.lastLoudAt, loudAt);
        EXPECT_EQ(r.lastIOAt, fedAt);
    }
}

TEST_F(AudioMeterTest, ComputesAtMostEveryTenthOfASecond)
{
    meter.ingest(listOf(sine(0.1, 1600)), floatFormat());
    const double first = meter.reading().level;
    // 0.05 s later the interval is still open, so this silent buffer is only stamped.
    clock.advance(0.05);
    meter.ingest(listOf(std::vector<float>(1600, 0.0f)), floatFormat());
    EXPECT_EQ(meter.reading().level, first) << "a buffer 0.05 s later only stamps the time";
    EXPECT_EQ(meter.reading().lastIOAt, clock.uptime());
    // The interval counts from the last computed buffer, not from the last stamped one: this
    // buffer comes 0.06 s after the second but 0.11 s after the first, so it is measured.
    clock.advance(0.06);
    meter.ingest(listOf(std::vector<float>(1600, 0.0f)), floatFormat());
    EXPECT_EQ(meter.reading().level, 0.0);
}

TEST_F(AudioMeterTest, AnEmptyFirstBufferStillRestartsTheInterval)
{
    // The buffer has no data and 2 bytes, less than one float, so it measures nothing; yet the
    // sine 0.05 s later falls inside the interval it opened, and the level stays 0.
    AudioBufferList empty;
    empty.count = 1;
    empty.buffers[0] = {1, 2, nullptr};
    meter.ingest(empty, floatFormat());
    clock.advance(0.05);
    meter.ingest(listOf(sine(0.1, 1600)), floatFormat());
    EXPECT_EQ(meter.reading().level, 0.0);

    // A default-constructed list, fed 0.2 s later and past the interval, leaves the level at 0 but
    // still stamps lastIOAt.
    AudioBufferList none;
    clock.advance(0.2);
    meter.ingest(none, floatFormat());
    EXPECT_EQ(meter.reading().level, 0.0);
    EXPECT_EQ(meter.reading().lastIOAt, clock.uptime());
}

TEST_F(AudioMeterTest, ResetClearsTheLevelAndCountsSilenceFromNow)
{
    feed(sine(0.1, 1600));
    ASSERT_GT(meter.reading().level, 0.0);
    // lastLoudAt after reset is now, 3.25 s after the last loud buffer, so silence is counted from
    // the reset, and lastIOAt reads 0 as if no buffer had come.
    clock.advance(3.0);
    meter.reset();
    const auto r = meter.reading();
    EXPECT_EQ(r.level, 0.0);
    EXPECT_EQ(r.lastIOAt, 0.0);
    EXPECT_EQ(r.lastLoudAt, clock.uptime());
    // The next buffer computes at once, however soon it comes.
    meter.ingest(listOf(sine(0.1, 1600)), floatFormat());
    EXPECT_GT(meter.reading().level, 0.0);
}

TEST(AudioMeterDbfs, ConvertsTheLevelBackToTheRms)
{
    // levelToDbfs divides by 6 and takes 20·log10: 0.6 / 6 = 0.1 gives −20 dB, and zero maps to
    // −120 instead of minus infinity.
    EXPECT_NEAR(AudioMeter::levelToDbfs(0.6), -20.0, 1e-9);    // rms 0.1
    EXPECT_NEAR(AudioMeter::levelToDbfs(0.06), -40.0, 1e-9);   // rms 0.01
    EXPECT_EQ(AudioMeter::levelToDbfs(0.0), -120.0);
}

} // namespace
