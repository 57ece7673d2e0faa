#pragma once
// When to tell the user that the decoder dropped audio.
//
// Dropping opens an episode. It is reported once the decoder has caught up,
// with all the audio it dropped. A decoder that does not catch up would leave
// the user looking at a session that seems to run while nothing is heard, so
// an episode still open is reported as soon as it has dropped kReportStep more
// than was last reported, with the total so far; the catch-up then reports the
// total once more if it grew. Pure: no thread, no clock.
#include "pipeline/speech/SpeechRecognizer.h"

#include <cstddef>
#include <optional>

class SkippedAudioEpisode {
public:
    // Five seconds of dropped audio, in the recogniser's samples.
    static constexpr std::size_t kReportStep = std::size_t(SpeechRecognizer::kSampleRate) * 5;

    void dropped(std::size_t samples) { m_dropped += samples; }

    // The samples to report now, if any. `caughtUp`: everything fed so far has
    // been decoded, which ends the episode.
    std::optional<std::size_t> report(bool caughtUp)
    {
        std::optional<std::size_t> due;
        if (m_dropped > m_reported && (caughtUp || m_dropped - m_reported >= kReportStep))
            due = m_dropped;
        if (due)
            m_reported = m_dropped;
        if (caughtUp)
            m_dropped = m_reported = 0;
        return due;
    }

private:
    std::size_t m_dropped = 0;  // in the open episode
    std::size_t m_reported = 0; // of those, already reported
};
