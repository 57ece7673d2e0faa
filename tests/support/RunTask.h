#pragma once
// Runs a coroutine task to its end in a nested event loop and returns its result.
// Unlike QCoro::waitFor, an exception the task throws comes back to the caller
// here (QCoro::waitFor never leaves its loop when the task throws).
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

template <class T>
T runTask(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

template <class T>
T runTask(QCoro::Task<T>& task)
{
    return runTask(std::move(task));
}
