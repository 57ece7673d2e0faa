/*
 * Pairs each translate() call with a Waiter kept under a fresh id, and the job goes to the worker
 * sink. deliver() is called by the worker, the time-out or the destructor; it removes the Waiter
 * and resumes the suspended coroutine.
 */
#include "pipeline/translation/LocalTranslator.h"

#include <cmath>

struct LocalTranslator::Wait {
    std::shared_ptr<Waiter> waiter;
    // If deliver() ran before the coroutine suspended, the coroutine continues without suspending.
    bool await_ready() const noexcept { return waiter->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    std::optional<QString> await_resume() { return std::move(waiter->result); }
};

LocalTranslator::LocalTranslator(Clock& clock)
    : m_clock(clock), m_alive(std::make_shared<LocalTranslator*>(this))
{
}

LocalTranslator::~LocalTranslator()
{
    m_alive.reset();
    // Nobody will answer any more: let every waiting caller go on with nothing.
    const auto ids = m_pending.keys();
    for (const QUuid& id : ids)
        deliver(id, std::nullopt);
}

LocalTranslator& LocalTranslator::shared()
{
    static LocalTranslator translator;
    return translator;
}

QCoro::Task<std::optional<QString>> LocalTranslator::translate(QString text, double timeout)
{
    if (unavailable || !m_jobs)
        co_return std::nullopt;
    const QUuid id = QUuid::createUuid();
    auto waiter = std::make_shared<Waiter>();
    m_pending.insert(id, waiter);
    m_jobs(Job{id, text});
    // The sink may answer synchronously through deliver(), and then no time-out is started. A
    // non-finite timeout becomes zero milliseconds.
    if (!waiter->done) {
        const double ms = std::isfinite(timeout) ? std::max(timeout, 0.0) * 1000.0 : 0.0;
        expireAfter(m_alive, &m_clock, id, std::chrono::milliseconds(std::llround(ms)));
    }
    Wait wait{waiter}; // a named awaiter: temporaries in co_await are fragile on GCC 12
    std::optional<QString> result = co_await wait;
    co_return result;
}

void LocalTranslator::deliver(const QUuid& id, std::optional<QString> result)
{
    const std::shared_ptr<Waiter> waiter = m_pending.take(id);
    if (!waiter)
        return;
    waiter->result = std::move(result);
    waiter->done = true;
    if (waiter->handle)
        waiter->handle.resume();
}

QCoro::Task<> LocalTranslator::expireAfter(std::weak_ptr<LocalTranslator*> self, Clock* clock, QUuid id,
                                           std::chrono::milliseconds delay)
{
    co_await clock->sleepFor(delay);
    // The weak pointer yields nothing once the destructor has reset m_alive, so an expiry after
    // destruction touches nothing.
    if (const auto alive = self.lock())
        (*alive)->deliver(id, std::nullopt);
}
