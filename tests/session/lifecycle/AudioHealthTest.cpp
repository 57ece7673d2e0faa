// The level meter's poll: level, silent and stalled flags, island re-placement.
#include "session/lifecycle/AudioHealth.h"

#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/lifecycle/LifecycleSession.h"

#include <QRegularExpression>

#include <vector>

namespace {

// Polls AudioHealth against a running lifecycle session on FakeClock, feeding constant-amplitude
// buffers through the real capture path. The poll sets the level, reports silence after 20 s, and
// reports a stall after 5 s without buffers, with a stall hiding silence. While paused it counts
// ticks without polling. Every 2 s it either re-places the island or makes the panel follow the
// source, depending on mode and surface. After stop the tick stops counting and no sleeper is left
// on the clock.
struct Running : LifecycleSession {
    AudioHealth health{session.state(), lifecycle};

    Running()
    {
        startRunning();
        health.startPolling();
    }
    // One buffer of constant samples through the real capture path.
    void feed(float amplitude)
    {
        // Builds one buffer of 256 mono Float32 samples at 48 kHz and hands it to the capture's
        // I/O block.
        std::vector<float> samples(256, amplitude);
        AudioBufferList list;
        list.count = 1;
        list.buffers[0] = AudioBuffer{1, samples.size() * sizeof(float), samples.data()};
        session.capture().ioBlock(list, AudioFormat{48000, 1, SampleType::Float32, true});
    }
    // Advances `seconds` in poll steps, feeding a buffer before each when asked.
    void run(double seconds, std::optional<float> amplitude)
    {
        // Each 0.25 s step feeds before advancing, so the last buffer of a run arrives one step
        // before its end. With nullopt, nothing is fed.
        for (double t = 0; t < seconds - 1e-9; t += 0.25) {
            if (amplitude)
                feed(*amplitude);
            session.clock().advance(0.25);
        }
    }
};

TEST(AudioHealth, SilenceIsReportedAfterTwentySecondsAndClearedBySound)
{
    Running r;
    r.run(20.0, 0.0f);
    EXPECT_FALSE(r.state().silentTooLong());
    EXPECT_FALSE(r.state().audioStalled());
    // The poll at 20.25 s is the first past 20 s of silence. A buffer at amplitude 0.3 then clears
    // the flag, and the level reads above 0.5.
    r.run(0.25, 0.0f);
    EXPECT_TRUE(r.state().silentTooLong());
    r.run(0.25, 0.3f);
    EXPECT_FALSE(r.state().silentTooLong());
    EXPECT_GT(r.state().audioLevel(), 0.5);
}

TEST(AudioHealth, AStallIsReportedAfterFiveSecondsWithoutBuffersAndHidesSilence)
{
    Running r;
    r.run(2.0, std::nullopt);
    EXPECT_FALSE(r.state().audioStalled()); // no buffer yet: no stall
    // These 19 s of silent buffers end with a feed at 20.75 s, just before the run's last step.
    r.run(19.0, 0.0f);
    r.run(4.75, std::nullopt); // the last buffer came 5.0 s ago
    EXPECT_FALSE(r.state().audioStalled());
    EXPECT_TRUE(r.state().silentTooLong());
    // At 5.25 s without a buffer the stall is reported and the silence flag drops. One buffer
    // clears the stall.
    r.run(0.25, std::nullopt);
    EXPECT_TRUE(r.state().audioStalled());
    EXPECT_FALSE(r.state().silentTooLong());
    r.run(0.25, 0.0f);
    EXPECT_FALSE(r.state().audioStalled());
}

TEST(AudioHealth, TicksCountWhilePausedWithoutPollingAndPlaceTheIslandEveryTwoSeconds)
{
    Running r;
    r.run(1.75, 0.3f);
    // Eight polls make 2 s: nothing is placed at 1.75 s, and one placement happens at 2 s.
    EXPECT_TRUE(r.session.surfaces().calls.filter(QStringLiteral("applyPlacement")).isEmpty());
    r.run(0.25, 0.3f);
    EXPECT_EQ(r.session.surfaces().calls.filter(QStringLiteral("applyPlacement")),
              QStringList{QStringLiteral("applyPlacement false false")});

    // Paused for 2 s, the tick still reaches 16 and a second placement happens. The zeroed level
    // stays zero despite the fed sound.
    r.state().setPaused(true);
    r.state().setAudioLevel(0);
    r.run(2.0, 0.3f);
    EXPECT_EQ(r.state().pollTick(), 16);
    EXPECT_EQ(r.state().audioLevel(), 0.0);
    EXPECT_EQ(r.session.surfaces().calls.filter(QStringLiteral("applyPlacement")).size(), 2);

    // After stop the tick stays at 16 and the clock holds no waiting sleepers.
    r.lifecycle.stop(std::nullopt);
    r.run(2.0, std::nullopt);
    EXPECT_EQ(r.state().pollTick(), 16);
    EXPECT_EQ(r.session.clock().sleepers(), 0);
}

// Every 2 s: the island is re-placed in a meeting; otherwise (video mode) the
// desktop panel follows the window playing the sound.
TEST(AudioHealth, EveryTwoSecondsTheIslandIsPlacedOrThePanelFollowsTheSource)
{
    const struct {
        EffectiveMode mode;
        const char* surface;
        QStringList calls;
    } cases[] = {
        {EffectiveMode::meeting, "island", {QStringLiteral("applyPlacement false false")}},
        {EffectiveMode::meeting, "window", {}},
        {EffectiveMode::video, "window", {QStringLiteral("followSource")}},
        {EffectiveMode::video, "island", {QStringLiteral("followSource")}},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh session, sets surface and mode, and clears the recorded calls.
        // It then expects nothing before 2 s and exactly the listed calls at 2 s. Placement
        // happens only for the island in meeting mode, while video mode calls followSource
        // whatever the surface.
        Running r;
        r.state().setCaptionSurface(QString::fromLatin1(c.surface));
        r.state().setEffectiveMode(c.mode);
        r.session.surfaces().calls.clear();
        r.run(1.75, 0.3f);
        QStringList placed = r.session.surfaces().calls.filter(QRegularExpression(QStringLiteral("^(applyPlacement|followSource)")));
        EXPECT_TRUE(placed.isEmpty()) << c.surface;
        r.run(0.25, 0.3f);
        placed = r.session.surfaces().calls.filter(QRegularExpression(QStringLiteral("^(applyPlacement|followSource)")));
        EXPECT_EQ(placed, c.calls) << int(c.mode) << " " << c.surface;
    }
}

} // namespace
