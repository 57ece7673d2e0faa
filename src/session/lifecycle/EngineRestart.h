#pragma once
// The engine-then-capture restart that a resume and a live language switch
// share: the engine starts on a locale for the session's generation and a new
// epoch; once it runs and the caller still wants it, capture starts. A stop
// meanwhile (the cancel flag) or a failure ends it; giving up stops only the
// engine run and the capture this restart started.
//
// Main thread only.
#include "session/ports/Transcriber.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;

class EngineRestart {
public:
    struct Outcome {
        bool ran = false;           // engine and capture run, `prepare` was called
        bool cancelled = false;     // a stop came first
        std::exception_ptr failure; // the engine or capture start threw
    };

    EngineRestart(CaptionState& state, SessionLifecycle& lifecycle);
    ~EngineRestart();

    // Set by a stop of the session: the restart under way gives up.
    void cancel()
    {
        if (m_cancelled)
            *m_cancelled = true;
    }

    // Starts the engine on `localeID`; when `wanted()` still holds once it
    // runs, calls `prepare()` and starts capture. Completes with nothing when
    // this object went away meanwhile.
    QCoro::Task<std::optional<Outcome>> run(QString localeID, quint64 generation, quint64 epoch,
                                            std::function<bool()> wanted, std::function<void()> prepare);

private:
    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    std::shared_ptr<bool> m_cancelled;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
