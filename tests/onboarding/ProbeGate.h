#pragma once
// A system-audio probe that answers when the test says so, and the page's
// other services answered by plain fields.
#include "onboarding/PermissionServices.h"

#include <coroutine>
#include <utility>

struct ProbeGate {
    int calls = 0;
    std::coroutine_handle<> waiting;
    SystemAudioTap::PermissionProbe answer;

    struct Awaiter {
        ProbeGate* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting = handle; }
        void await_resume() const noexcept {}
    };

    bool pending() const { return bool(waiting); }
    // Ends the probe that waits with `evidence` (and `reason`).
    void reply(SystemAudioTap::PermissionEvidence evidence, const QString& reason = QString())
    {
        answer = {evidence, reason};
        std::exchange(waiting, {}).resume();
    }

    static QCoro::Task<SystemAudioTap::PermissionProbe> probe(ProbeGate* gate)
    {
        ++gate->calls;
        Awaiter answer{gate}; // named: g++ 12 and co_await temporaries
        co_await answer;
        co_return gate->answer;
    }
};

struct FakeSystem {
    ProbeGate gate;
    bool inputGranted = true;
    int inputRequests = 0;
    int reinstalls = 0;

    PermissionServices services(PermissionDropHelper* hints)
    {
        PermissionServices s;
        s.probeAudio = [this] { return ProbeGate::probe(&gate); };
        s.inputMonitoringGranted = [this] { return inputGranted; };
        s.requestInputMonitoring = [this] {
            ++inputRequests;
            return inputGranted;
        };
        s.reinstallHotkey = [this] { ++reinstalls; };
        s.comboDisplay = [] { return QStringLiteral("Ctrl+Alt+K"); };
        s.hints = hints;
        return s;
    }
};
