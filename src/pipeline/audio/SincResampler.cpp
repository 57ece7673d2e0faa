/*
 * Builds the whole polyphase kernel table once, then process() slides a fractional read position
 * over pending input, taking one dot product with each of two adjacent phase rows per output and
 * blending the two. The constructor seeds the buffer with m_half zeros and puts the position at
 * m_half, which centres the first output on the first real sample. After each call the buffer is
 * trimmed to what the next output still reads, and the position is shifted by the same amount.
 */
#include "pipeline/audio/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Zeroth-order modified Bessel function of the first kind (power series).
double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double q = x * x / 4.0;
    // Sums (x²/4)^k/(k!)², stopping once a term falls below 1e-12 of the sum or after 63 terms.
    for (int k = 1; k < 64; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-12)
            break;
    }
    return sum;
}

} // namespace

SincResampler::SincResampler(double inputRate, double outputRate)
    : m_inputRate(inputRate)
    , m_outputRate(outputRate)
    , m_step(inputRate / outputRate)
{
    // Cut-off in cycles per input sample.
    const double cutoff = 0.5 * std::min(1.0, outputRate / inputRate) * kPassband;
    // For 48000 to 16000 Hz: cutoff = 0.5·(1/3)·0.91 ≈ 0.1517, so m_half = ceil(16/0.3033) = 53
    // and each row holds 106 taps.
    m_half = int(std::ceil(kZeroCrossings / (2.0 * cutoff)));
    const int taps = 2 * m_half;
    m_table.resize(std::size_t(kPhases + 1) * std::size_t(taps));
    const double i0Beta = besselI0(kKaiserBeta);
    // Row kPhases (frac 1.0) exists so that row p + 1 can be read for p = kPhases − 1.
    for (int p = 0; p <= kPhases; ++p) {
        float* row = &m_table[std::size_t(p) * std::size_t(taps)];
        const double frac = double(p) / kPhases;
        double sum = 0;
        for (int j = 0; j < taps; ++j) {
            // Distance from the output instant to input tap j.
            const double d = frac + double(m_half - 1 - j);
            const double x = 2.0 * cutoff * d;
            const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = d / double(m_half);
            // Taps at |d| ≥ m_half get zero weight.
            const double window = std::abs(r) >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / i0Beta;
            const double h = 2.0 * cutoff * sinc * window;
            row[j] = float(h);
            sum += h;
        }
        // Exact unity gain at DC for every phase.
        for (int j = 0; j < taps; ++j)
            row[j] = float(row[j] / sum);
    }
    // Start with a silent history so the first input sample is the first output instant.
    m_pending.assign(std::size_t(m_half), 0.0f);
    m_position = double(m_half);
}

void SincResampler::process(const float* input, std::size_t count, std::vector<float>& output)
{
    m_pending.insert(m_pending.end(), input, input + count);
    const int taps = 2 * m_half;
    const std::size_t size = m_pending.size();
    output.reserve(output.size() + std::size_t(double(count) / m_step) + 2);
    while (true) {
        const double whole = std::floor(m_position);
        const auto base = std::ptrdiff_t(whole);
        // The last tap reads index base + m_half, so output waits until that sample has arrived.
        if (base + m_half >= std::ptrdiff_t(size))
            break;
        const double phase = (m_position - whole) * kPhases;
        // Clamped because rounding can make the phase reach kPhases; mix then becomes 1.
        const int p = std::min(int(phase), kPhases - 1);
        const float mix = float(phase - p);
        const float* row0 = &m_table[std::size_t(p) * std::size_t(taps)];
        const float* row1 = row0 + taps;
        const float* x = &m_pending[std::size_t(base - m_half + 1)];
        float a = 0, b = 0;
        for (int j = 0; j < taps; ++j) {
            a += x[j] * row0[j];
            b += x[j] * row1[j];
        }
        output.push_back(a + (b - a) * mix);
        m_position += m_step;
    }
    // Keep only what the next outputs still read.
    const auto firstNeeded = std::ptrdiff_t(std::floor(m_position)) - m_half + 1;
    if (firstNeeded > 0) {
        const auto drop = std::min<std::size_t>(std::size_t(firstNeeded), m_pending.size());
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(drop));
        m_position -= double(drop);
    }
}
