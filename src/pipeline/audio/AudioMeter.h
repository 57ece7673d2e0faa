#pragma once
// How loud the captured system audio is, and when audio last arrived.
//
// ingest() runs on the tap's "audio-tap" thread for every captured buffer; the
// session's 0.25 s poll on the main thread copies reading(). One mutex guards
// the numbers; ingest() does no allocation and computes a level at most every
// 0.1 s, from every eighth sample of the first buffer (in interleaved stereo
// always the same channel).
//
// Times are Clock::uptime() seconds (monotonic, so a change of the wall clock
// can neither freeze the level nor fake a stall); 0 means never.
#include "foundation/Clock.h"
#include "pipeline/audio/AudioFormat.h"

#include <mutex>

class AudioMeter {
public:
    static constexpr double loudThreshold = 0.02; // a level above this counts as sound
    static constexpr double calcInterval = 0.1;   // seconds between two level computations

    struct Reading {
        double level = 0;      // 0...1: six times the RMS, capped at 1
        double lastLoudAt = 0; // last level above loudThreshold
        double lastIOAt = 0;   // last buffer of any kind
    };

    explicit AudioMeter(Clock& clock = Clock::system());

    // Audio thread. Only 32-bit float audio changes the level; every buffer
    // stamps lastIOAt.
    void ingest(const AudioBufferList& buffers, const AudioFormat& format);

    // Any thread: the values the poll copies, read together under the lock.
    Reading reading() const;

    // What a session start, resume or language switch does: level 0, silence
    // counted from now, no buffer seen yet, next buffer computes a level.
    void reset();

    // The level as decibels relative to full scale of the RMS it was made from
    // (level / 6); -120 for silence. Levels of 1 are capped, so this never
    // reads above about -15.6 dBFS.
    static double levelToDbfs(double level);

private:
    Clock& m_clock;
    mutable std::mutex m_lock;
    double m_level = 0;
    double m_lastLoudAt = 0;
    double m_lastIOAt = 0;
    double m_lastCalc = 0;
};
