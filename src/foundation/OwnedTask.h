#pragma once
// The handle of main-thread work that outlives the call that started it (a
// session start, a restart, the final transcript), kept together with the
// generation of the owner that started it.
//
// Rules: a newer start replaces the handle (the earlier work is not stopped; it
// notices through its own ticket); only the owning task clears the handle, as
// its last step, and release() does nothing once a newer owner holds it.
//
//   void Session::start()
//   {
//       const Generation::Ticket ticket = m_sessionGen.advance();
//       m_startTask.hold(ticket.value(), runStart(ticket));
//   }
//
//   QCoro::Task<> Session::runStart(Generation::Ticket ticket)
//   {
//       co_await m_clock.sleepFor(600ms);
//       if (!ticket) co_return;                 // stopped or restarted meanwhile
//       const auto answer = co_await reply;     // QNetworkReply* via QCoro
//       if (!ticket) co_return;
//       auto job = [data] { return parse(data); }; // named: see WorkerJob.h
//       const auto parsed = co_await runOnWorker(std::move(job));
//       if (!ticket) co_return;
//       apply(parsed);
//       m_startTask.release(ticket.value());
//   }
//
// A stale task returns without touching its owner: the owner may be gone.
#include <QtGlobal>

#include <optional>
#include <qcoro/qcorotask.h>

class OwnedTask {
public:
    OwnedTask() = default;
    OwnedTask(const OwnedTask&) = delete;
    OwnedTask& operator=(const OwnedTask&) = delete;

    // Keeps `task` as the work of generation `owner`. A task that has already
    // finished (it ran to its end without waiting) is not kept.
    void hold(quint64 owner, QCoro::Task<> task)
    {
        if (task.isReady())
            return;
        m_task = std::move(task);
        m_owner = owner;
    }

    // The owning task's last step. Clears the handle only while it still holds
    // `owner`'s work; returns whether it did.
    bool release(quint64 owner)
    {
        if (!m_owner || *m_owner != owner)
            return false;
        m_task = QCoro::Task<>();
        m_owner.reset();
        return true;
    }

    // Whether work is held and has not finished yet.
    bool isRunning() const { return m_owner && !m_task.isReady(); }
    // The generation of the held work, if any is held.
    std::optional<quint64> owner() const { return m_owner; }

    // Completes once the work held at the time of the call has finished, even
    // when the handle is replaced or released meanwhile; at once when none is.
    QCoro::Task<> finished() const
    {
        if (!isRunning())
            return ready();
        return awaitHeld(m_task);
    }

private:
    static QCoro::Task<> ready() { co_return; }
    static QCoro::Task<> awaitHeld(const QCoro::Task<>& task) { co_await task; }

    QCoro::Task<> m_task;
    std::optional<quint64> m_owner;
};
