#pragma once
// Streaming sample-rate converter for one channel: a Kaiser-windowed sinc filter
// read from a table of kPhases fractional positions (linearly interpolated
// between neighbouring phases), so any ratio works, not only whole-number ones.
// The low-pass sits just under the lower of the two Nyquist frequencies.
//
// Output lags the input by halfWidth() input samples: the newest samples wait
// for the filter's right-hand side before they come out.
#include <cstddef>
#include <vector>

class SincResampler {
public:
    static constexpr int kPhases = 256;
    static constexpr int kZeroCrossings = 16; // per side of the kernel
    static constexpr double kKaiserBeta = 8.6;
    static constexpr double kPassband = 0.91; // cut-off as a share of the lower Nyquist

    SincResampler(double inputRate, double outputRate);

    // Appends the output that `count` more input samples make available.
    void process(const float* input, std::size_t count, std::vector<float>& output);

    double inputRate() const { return m_inputRate; }
    double outputRate() const { return m_outputRate; }
    int halfWidth() const { return m_half; }

private:
    double m_inputRate;
    double m_outputRate;
    double m_step; // input samples per output sample
    int m_half;    // kernel taps on each side
    std::vector<float> m_table; // (kPhases + 1) rows of 2 * m_half taps
    std::vector<float> m_pending; // input still needed, oldest first
    double m_position; // time of the next output, in m_pending's samples
};
