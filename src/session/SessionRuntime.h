#pragma once
// The generation counters, task handles and timers of the caption session: what
// the session's asynchronous work checks after every wait and what a stop
// cancels. Owned by the session object; main thread only.
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"
#include "session/lifecycle/RunningStatus.h"
#include "session/records/ExclusiveEngineStart.h"
#include "summaries/coordinator/MeetingSummaryLifecycleBuffer.h"

#include <QDateTime>
#include <chrono>
#include <optional>

struct SessionRuntime {
    Generation sessionGen;   // one per session; a start advances it past meetingSummaryRetryGeneration
    Generation engineEpoch;  // one per engine start
    Generation authGeneration; // one per sign-in attempt and token change
    quint64 startGenOwner = 0;
    std::optional<quint64> meetingSummaryGeneration;
    quint64 meetingSummaryRetryGeneration = 0;
    // What the session handed to the summary so far; set by a start with summaries on.
    std::optional<MeetingSummaryLifecycleBuffer> meetingSummaryBuffer;
    quint64 meetingSummaryIngressLink = 0; // owner number of the newest hand-over task
    int engineRestarts = 0;
    std::optional<QDateTime> lastRestartAt;
    // The last warning on the status line that the running status leaves for a while.
    RunningStatus::Warning statusWarning;

    OwnedTask startTask;
    OwnedTask resumeTask;
    ExclusiveEngineStart resumeStart;
    OwnedTask languageSwitchTask;
    OwnedTask restartTask;
    OwnedTask signInTimeout;
    OwnedTask finalTranscriptTask;
    OwnedTask meetingSummaryIngressTask;
    OwnedTask meetingSummaryFinalizationTask;
    OwnedTask meetingSummaryRetryTask;
    // The two loops of a running session, each a coroutine that waits on the
    // session clock between steps (so tests drive them with a fake clock) and
    // ends when its session ticket goes stale.
    static constexpr std::chrono::milliseconds chunkInterval{200};
    static constexpr std::chrono::milliseconds pollInterval{250};
    OwnedTask chunkTimer;
    OwnedTask micPollTimer;

    // A new session generation, always greater than every summary-retry generation.
    Generation::Ticket beginSession()
    {
        while (sessionGen.current() < meetingSummaryRetryGeneration)
            sessionGen.advance();
        return sessionGen.advance();
    }
};
