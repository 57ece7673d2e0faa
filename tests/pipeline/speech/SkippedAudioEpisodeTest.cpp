/*
 * Checks SkippedAudioEpisode against tables of decoder steps: each step records how much audio was
 * dropped, then asks report() whether to tell it, comparing against the expected total. One
 * episode object lives through all of a case's steps, so the running total and what was already
 * told carry over from step to step.
 */
#include "pipeline/speech/SkippedAudioEpisode.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One step of the decoder's loop: audio dropped since the last step, then
// whether it found the input empty.
struct EpisodeStep {
    std::size_t dropped;
    bool caughtUp;
    // The value report() must return for this step; empty means nothing is told.
    std::optional<std::size_t> reported;
};

struct EpisodeCase {
    const char* name;
    std::vector<EpisodeStep> steps;
};

// The cases are built from kReportStep rather than a fixed number. For example, kStep - 1 followed
// by 1 reaches exactly one step and is told as kStep.
constexpr std::size_t kStep = SkippedAudioEpisode::kReportStep;

} // namespace

TEST(SkippedAudioEpisode, IsToldWhenTheDecoderCatchesUpAndWhileALongStretchLasts)
{
    const std::vector<EpisodeCase> cases = {
        {"nothing dropped, nothing told", {{0, false, {}}, {0, true, {}}}},
        {"a short stretch is told once, when caught up",
         {{100, false, {}}, {200, false, {}}, {0, true, 300}, {0, true, {}}}},
        {"each stretch is its own", {{100, true, 100}, {0, false, {}}, {40, true, 40}}},
        {"a stretch that does not end is told every five seconds, with the total",
         {{kStep - 1, false, {}}, {1, false, kStep}, {kStep / 2, false, {}}, {kStep / 2, false, 2 * kStep}}},
        {"the catch-up after a told stretch tells only what grew",
         {{kStep, false, kStep}, {0, true, {}}, {kStep, false, kStep}, {10, true, kStep + 10}}},
    };
    for (const EpisodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkippedAudioEpisode episode;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            episode.dropped(c.steps[i].dropped);
            // dropped() must come before report() within a step, because the report includes that
            // step's own drop, as in {100, true, 100}.
            EXPECT_EQ(episode.report(c.steps[i].caughtUp), c.steps[i].reported);
        }
    }
}
