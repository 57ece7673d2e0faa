#pragma once
// Cancels one running summarize call. The caller makes a token, passes it to
// summarize() and keeps it; cancel() ends the call with `cancelled` (before
// anything is sent, or by aborting the exchange). An answer that has already
// arrived in full is processed to the end.
//
// Use on the client's thread.
#include <functional>
#include <memory>
#include <utility>

class SummaryCancelToken {
public:
    static std::shared_ptr<SummaryCancelToken> make() { return std::make_shared<SummaryCancelToken>(); }

    void cancel()
    {
        if (std::exchange(m_cancelled, true))
            return;
        if (auto action = std::exchange(m_action, nullptr))
            action();
    }

    bool isCancelled() const { return m_cancelled; }

    // For the client: `action` runs once at cancel(). Replaces an earlier one;
    // an empty function removes it.
    void setAction(std::function<void()> action) { m_action = std::move(action); }

private:
    bool m_cancelled = false;
    std::function<void()> m_action;
};
