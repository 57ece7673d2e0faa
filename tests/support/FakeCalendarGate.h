#pragma once
// Holds coroutines until the test lets them go, so a fake's answer can be kept
// open while the test looks at what the caller does meanwhile. Waiting
// coroutines resume inside release(), in the order they began waiting.
#include <coroutine>
#include <utility>
#include <vector>

class FakeCalendarGate {
public:
    // While held, wait() suspends; otherwise it passes at once.
    void hold() { m_held = true; }
    bool isHeld() const { return m_held; }
    int waiting() const { return int(m_waiters.size()); }

    // Opens the gate and resumes every waiter.
    void release()
    {
        m_held = false;
        resumeAll();
    }
    // Resumes the waiters but keeps the gate held for later waits.
    void releaseWaiting() { resumeAll(); }

    auto wait()
    {
        struct Awaiter {
            FakeCalendarGate* gate;
            bool await_ready() const noexcept { return !gate->m_held; }
            void await_suspend(std::coroutine_handle<> h) { gate->m_waiters.push_back(h); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    void resumeAll()
    {
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (std::coroutine_handle<> h : waiters)
            h.resume();
    }

    bool m_held = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
