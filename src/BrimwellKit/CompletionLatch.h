#pragma once
// A one-shot event a coroutine can wait for: copies share one state, fire()
// resumes the waiter (at once, on the firing thread) or lets a later co_await
// pass straight through. Firing again does nothing.
#include <coroutine>
#include <memory>
#include <utility>

class CompletionLatch {
public:
    void fire() const
    {
        if (m_state->fired)
            return;
        m_state->fired = true;
        if (auto waiter = std::exchange(m_state->waiter, {}))
            waiter.resume();
    }
    bool fired() const { return m_state->fired; }

    bool await_ready() const noexcept { return m_state->fired; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { m_state->waiter = h; }
    void await_resume() const noexcept {}

private:
    struct State {
        bool fired = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
