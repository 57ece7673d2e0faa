/*
 * Runs the session's meter poll as a coroutine held in the runtime's micPollTimer, stopped through
 * a Generation. startPolling advances the generation and holds a new loop; stopPolling advances it
 * and releases whatever hold exists. Each tick copies the meter reading into the state, and every
 * placementEvery ticks it re-places the island or follows the source. The alive flag keeps the
 * stopping handler and the loop away from a destroyed object.
 */
#include "session/lifecycle/AudioHealth.h"

#include "foundation/Clock.h"
#include "pipeline/audio/AudioMeter.h"
#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/CaptionSurfaces.h"

AudioHealth::AudioHealth(CaptionState& state, SessionLifecycle& lifecycle)
    : m_state(state)
{
    std::weak_ptr<bool> alive = m_alive;
    lifecycle.addStoppingHandler([this, alive] {
        if (!alive.expired())
            stopPolling();
    });
}

AudioHealth::~AudioHealth()
{
    *m_alive = false;
}

void AudioHealth::startPolling()
{
    // The new ticket makes any earlier loop stale, so that loop ends after its current sleep.
    const Generation::Ticket ticket = m_polling.advance();
    m_state.setPollTick(0);
    m_state.runtime().micPollTimer.hold(ticket.value(), runPolling(ticket));
}

void AudioHealth::stopPolling()
{
    m_polling.advance();
    OwnedTask& timer = m_state.runtime().micPollTimer;
    if (const auto owner = timer.owner())
        timer.release(*owner);
}

QCoro::Task<> AudioHealth::runPolling(Generation::Ticket ticket)
{
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_state.clock();
    for (;;) {
        co_await clock.sleepFor(SessionRuntime::pollInterval);
        // Checked after each sleep: a destroyed object or a newer ticket ends the loop.
        if (alive.expired() || !ticket)
            co_return;
        tick();
    }
}

void AudioHealth::tick()
{
    CaptionState& s = m_state;
    if (!s.running())
        return;
    // The tick count advances while paused too, so placement keeps its cadence; only the meter
    // read is skipped.
    s.setPollTick(s.pollTick() + 1);
    if (!s.paused())
        pollMeter();
    // With placementEvery at 8, ticks 8, 16, 24 and so on reach the placement step.
    if (s.pollTick() % placementEvery != 0)
        return;
    if (s.effectiveMode() == EffectiveMode::meeting && s.captionSurface() == QStringLiteral("island"))
        s.surfaces().applyPlacement(false, false);
    else if (s.effectiveMode() == EffectiveMode::video)
        s.surfaces().followSource(); // the desktop panel stays over the window playing the sound
}

void AudioHealth::pollMeter()
{
    CaptionState& s = m_state;
    const double now = s.clock().uptime();
    const AudioMeter::Reading reading = s.meter().reading();
    s.setAudioLevel(reading.level);
    // A lastIOAt of 0 means no buffer has arrived yet, and that never counts as stalled. Example:
    // last buffer at 10.0 s and now 15.5 s gives stalled.
    const bool stalled = reading.lastIOAt > 0 && now - reading.lastIOAt > stalledAfter;
    s.setAudioStalled(stalled);
    // A stalled stream is never also reported as silent.
    s.setSilentTooLong(!stalled && reading.lastLoudAt > 0 && now - reading.lastLoudAt > silentAfter);
}
