/*
 * Runs one engine-then-capture start as a coroutine and hands the caller an Outcome to act on. The
 * constructor registers a stopping handler that sets the cancel flag of the run under way. Each
 * run gets its own flag, so cancel() reaches only the newest run. After each await, a weak pointer
 * to m_alive is checked so that a run outliving this object completes with nothing instead of
 * touching its members.
 */
#include "session/lifecycle/EngineRestart.h"

#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/CaptureSource.h"

EngineRestart::EngineRestart(CaptionState& state, SessionLifecycle& lifecycle)
    : m_state(state)
    , m_lifecycle(lifecycle)
{
    // The stopping handler can outlive this object, so it holds only a weak reference that expires
    // when the object is destroyed.
    std::weak_ptr<bool> alive = m_alive;
    m_lifecycle.addStoppingHandler([this, alive] {
        if (!alive.expired())
            cancel();
    });
}

EngineRestart::~EngineRestart()
{
    *m_alive = false;
}

QCoro::Task<std::optional<EngineRestart::Outcome>> EngineRestart::run(QString localeID, quint64 generation,
                                                                      quint64 epoch, std::function<bool()> wanted,
                                                                      std::function<void()> prepare)
{
    std::weak_ptr<bool> alive = m_alive;
    // A fresh flag per run: m_cancelled points at the newest one, and an older run still reads its
    // own.
    auto cancelled = std::make_shared<bool>(false);
    m_cancelled = cancelled;
    CaptionState& s = m_state;
    Outcome outcome;
    std::optional<Transcriber::RunToken> run;
    bool captureStarted = false;
    try {
        run = co_await s.transcriber().startRun(localeID, m_lifecycle.eventHandler(generation, epoch));
        if (alive.expired())
            co_return std::nullopt;
        // A stop during the engine start, or a caller that no longer wants it, skips capture; the
        // run is then given up below.
        if (!*cancelled && wanted()) {
            prepare();
            co_await m_lifecycle.startCapture();
            if (alive.expired())
                co_return std::nullopt;
            captureStarted = true;
            // A stop that arrives during the capture start leaves ran false, so the engine and
            // capture started here are stopped below.
            outcome.ran = !*cancelled;
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (alive.expired())
        co_return std::nullopt;
    outcome.cancelled = *cancelled;
    // A failure of the current session is the caller's to report (its stop
    // ends the engine); anything else not running is given up here.
    const bool reported = outcome.failure && !outcome.cancelled && s.runtime().sessionGen.isCurrent(generation);
    if (!outcome.ran && !reported) {
        // Given up: only what this restart started goes.
        if (captureStarted)
            s.capture().stop();
        if (run)
            s.transcriber().stopRun(*run);
    }
    co_return outcome;
}
