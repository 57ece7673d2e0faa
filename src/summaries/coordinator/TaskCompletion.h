#pragma once
// The end of a piece of main-thread work that other coroutines wait for (a
// summarize request, a save). settle() marks it done and resumes every waiter
// at once, in the order they began to wait; waiting on a settled completion
// does not suspend. Needs no event loop, so tests can drive it by hand.
//
// One thread only (the main thread). Hold it by std::shared_ptr while waiting.
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

class TaskCompletion {
public:
    static std::shared_ptr<TaskCompletion> make() { return std::make_shared<TaskCompletion>(); }

    bool isDone() const { return m_done; }

    void settle()
    {
        if (std::exchange(m_done, true))
            return;
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

    struct Awaiter {
        TaskCompletion* completion;
        bool await_ready() const noexcept { return completion->m_done; }
        void await_suspend(std::coroutine_handle<> handle) { completion->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
