#pragma once
// Runs a job on a worker thread and hands its result back to the awaiting
// coroutine on the awaiting thread (which must run a Qt event loop, as the main
// thread does). An exception thrown by the job is rethrown at the co_await.
//
//   auto job = [data] { return parse(data); };
//   const Parsed parsed = co_await runOnWorker(std::move(job));
//   if (!ticket) co_return;   // re-check the owner's generation after the wait
//
// The job must not touch main-thread state; give it copies.
//
// Name a capturing job before the co_await, as above: g++ 12 destroys a lambda
// temporary written inside a co_await expression twice, so its captured copies
// (a QByteArray, a QString) are freed twice.
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

template<typename Job, typename Result = std::invoke_result_t<Job&>>
QCoro::Task<Result> runOnWorker(Job job, QThreadPool* pool = QThreadPool::globalInstance())
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool->start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                job();
            else
                promise->addResult(job());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    if constexpr (std::is_void_v<Result>)
        co_await future;
    else
        co_return co_await future;
}
