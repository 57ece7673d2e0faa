#pragma once
// The level meter's poll while captions run: every 0.25 s the level, the
// silent-too-long flag (nothing loud for over 20 s) and the stalled flag (no
// buffer for over 5 s) are copied from the meter; every eighth tick the island
// is re-placed on its screen. Times are the clock's monotonic uptime only.
//
// Main thread only.
#include "foundation/Generation.h"

#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;

class AudioHealth {
public:
    static constexpr double stalledAfter = 5.0; // seconds without any buffer
    static constexpr double silentAfter = 20.0; // seconds without a loud buffer
    static constexpr int placementEvery = 8;   // ticks

    // Registers itself to stop polling when the session stops.
    AudioHealth(CaptionState& state, SessionLifecycle& lifecycle);
    ~AudioHealth();
    AudioHealth(const AudioHealth&) = delete;
    AudioHealth& operator=(const AudioHealth&) = delete;

    // (Re)starts the 0.25 s poll; pollTick starts from 0.
    void startPolling();
    void stopPolling();
    // One reading of the meter into the session's level and flags.
    void pollMeter();

private:
    void tick();
    QCoro::Task<> runPolling(Generation::Ticket ticket);

    CaptionState& m_state;
    Generation m_polling;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
