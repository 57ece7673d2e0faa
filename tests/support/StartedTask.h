#pragma once
// A coroutine call started now whose end the test looks at later, without an
// event loop: everything it waits for is resumed by the test itself (a fake
// gate, FakeClock::advance).
//
//   StartedTask<int> call(coordinator.compute());
//   EXPECT_FALSE(call.done());
//   gate.release();
//   EXPECT_EQ(call.value(), 42);
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>

template<class T = void>
class StartedTask {
    struct Done {};
    using Outcome = std::conditional_t<std::is_void_v<T>, Done, T>;

public:
    explicit StartedTask(QCoro::Task<T> task)
        : m_outcome(std::make_shared<std::optional<Outcome>>())
        , m_run(run(std::move(task), m_outcome))
    {
    }

    bool done() const { return m_outcome->has_value(); }
    // The call's result; only once done().
    const Outcome& value() const { return **m_outcome; }

private:
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<std::optional<Outcome>> outcome)
    {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->emplace();
        } else {
            outcome->emplace(co_await task);
        }
    }

    std::shared_ptr<std::optional<Outcome>> m_outcome;
    QCoro::Task<> m_run;
};
