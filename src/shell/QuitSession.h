#pragma once
// What quitting needs of the caption session: whether it runs, its stop, and
// the end-of-session work still under way (the stop's drain of the engine, the
// final transcript, the summary finalisation and a summary retry).
#include <chrono>
#include <qcoro/qcorotask.h>

class QuitSession {
public:
    virtual ~QuitSession() = default;
    // Running or starting.
    virtual bool active() const = 0;
    // Stops the session with the status "已停止".
    virtual void stop() = 0;
    // Whoever waits for the end of the session stops waiting `timeLeft` from
    // now (a shutdown, a log-out): the record's end is written before then,
    // with what it holds by then. Before or after the stop.
    virtual void finishBy(std::chrono::milliseconds timeLeft) { (void)timeLeft; }
    // A stop is draining the engine, or its end-of-session work is registered
    // and not finished yet.
    virtual bool hasPendingWork() const = 0;
    // Completes when the drain has ended and then the final transcript, the
    // summary finalisation and a summary retry (each one that is set when it is
    // reached) have ended, whatever their results.
    virtual QCoro::Task<> pendingWorkFinished() = 0;
};

// Completes when `session.pendingWorkFinished()` does; a failure of that work
// is logged, not thrown, since whoever waits goes on either way.
QCoro::Task<> pendingWorkSettled(QuitSession& session);
