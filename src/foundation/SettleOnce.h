#pragma once
// A future that the first of several events settles: each event calls
// settle(), the first call fixes the result and later calls do nothing. Share
// it (std::shared_ptr) with every event source; hand a std::weak_ptr to a
// source that may outlive the wait, such as a timer.
//
//   auto first = SettleOnce<bool>::make();
//   run->onDrained = [first] { first->settle(true); };
//   timeout(clock, limit, std::weak_ptr(first));      // settles false
//   const bool drained = co_await first->future();
//
// Keep it alive until it is settled (the waiter holds it). Main thread, or
// one thread at a time.
#include <QFuture>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

template<typename T = void>
class SettleOnce {
public:
    static std::shared_ptr<SettleOnce> make() { return std::shared_ptr<SettleOnce>(new SettleOnce); }

    QFuture<T> future() { return m_promise.future(); }
    bool isSettled() const { return m_settled; }

    // Returns whether this call settled it.
    template<typename... Value>
    bool settle(Value&&... value)
    {
        if (std::exchange(m_settled, true))
            return false;
        if constexpr (!std::is_void_v<T>)
            m_promise.addResult(std::forward<Value>(value)...);
        m_promise.finish();
        return true;
    }

private:
    SettleOnce() { m_promise.start(); }

    QPromise<T> m_promise;
    bool m_settled = false;
};
