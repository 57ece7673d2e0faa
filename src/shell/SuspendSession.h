#pragma once
// What a system sleep needs of the caption session: pausing running captions,
// writing the record of the session now, and resuming after the wake.
#include <qcoro/qcorotask.h>

class SuspendSession {
public:
    virtual ~SuspendSession() = default;
    // Captions run and are not paused.
    virtual bool capturing() const = 0;
    // The user's pause and resume of the running session.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Writes the running session's record now, past the periodic saves'
    // throttle; completes when it is written or not worth writing yet.
    virtual QCoro::Task<> saveRecord() = 0;
};
