/*
 * Turns captured buffers into a level and timestamps under one mutex. ingest() stamps every buffer
 * but computes a level at most once per calcInterval. reading() copies the three values together,
 * reset() restarts the timers, and levelToDbfs() divides the factor of six back out.
 */
#include "pipeline/audio/AudioMeter.h"

#include <algorithm>
#include <cmath>

AudioMeter::AudioMeter(Clock& clock) : m_clock(clock) {}

void AudioMeter::ingest(const AudioBufferList& buffers, const AudioFormat& format)
{
    std::lock_guard guard(m_lock);
    const double now = m_clock.uptime();
    m_lastIOAt = now;
    if (!(now - m_lastCalc > calcInterval) || format.sampleType != SampleType::Float32 || buffers.count < 1)
        return;
    // Stamped before the null and size check, so an empty first buffer still uses up this
    // interval's computation.
    m_lastCalc = now;
    const AudioBuffer& first = buffers.buffers[0];
    if (first.data == nullptr || first.byteSize < 4)
        return;

    const std::size_t n = first.byteSize / 4;
    const float* samples = static_cast<const float*>(first.data);
    float sum = 0;
    for (std::size_t i = 0; i < n; i += 8)
        sum += samples[i] * samples[i];
    // The divisor is the whole eighths, not the number of terms: a partial
    // eighth at the end adds a term but not to the divisor.
    const std::size_t eighths = n / 8;
    // Example: 4800 floats give terms at i = 0, 8, …, 4792, which is 600 terms and eighths = 600;
    // if every sample is 0.1, rms = 0.1 and the level is 0.6.
    const float rms = std::sqrt(sum / float(eighths == 0 ? 1 : eighths));
    m_level = double(std::min(6.0f * rms, 1.0f));
    if (m_level > loudThreshold)
        m_lastLoudAt = now;
}

AudioMeter::Reading AudioMeter::reading() const
{
    std::lock_guard guard(m_lock);
    return {m_level, m_lastLoudAt, m_lastIOAt};
}

void AudioMeter::reset()
{
    const double now = m_clock.uptime();
    std::lock_guard guard(m_lock);
    m_level = 0;
    m_lastLoudAt = now;
    m_lastIOAt = 0;
    m_lastCalc = 0;
}

double AudioMeter::levelToDbfs(double level)
{
    const double rms = level / 6.0;
    // The negated test also sends NaN, zero and negative levels to -120. Level 0.6 gives rms 0.1,
    // which is -20 dBFS.
    if (!(rms > 1e-6))
        return -120.0;
    return 20.0 * std::log10(rms);
}
