#pragma once
// Stale asynchronous results are recognised by generation counters rather than
// by cancellation: whoever starts work takes a Ticket, and after every wait
// (timer, network reply, worker result, ...) the work goes on only while its
// ticket is still current. Advancing the generation makes every earlier ticket
// stale; so does destroying it, so a coroutine that outlives its owner sees a
// stale ticket instead of a dangling owner.
//
// Thread-safe: tickets may be taken and checked on any thread.
#include <QtGlobal>

#include <atomic>
#include <memory>

class Generation {
public:
    class Ticket {
    public:
        // A ticket of no generation; never current.
        Ticket() = default;

        quint64 value() const { return m_value; }
        bool isCurrent() const { return m_counter && m_counter->load(std::memory_order_acquire) == m_value; }
        explicit operator bool() const { return isCurrent(); }

    private:
        friend class Generation;
        Ticket(std::shared_ptr<const std::atomic<quint64>> counter, quint64 value)
            : m_counter(std::move(counter))
            , m_value(value)
        {
        }

        std::shared_ptr<const std::atomic<quint64>> m_counter;
        quint64 m_value = 0;
    };

    Generation()
        : m_counter(std::make_shared<std::atomic<quint64>>(0))
    {
    }
    ~Generation() { m_counter->fetch_add(1, std::memory_order_acq_rel); }
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    quint64 current() const { return m_counter->load(std::memory_order_acquire); }
    bool isCurrent(quint64 value) const { return current() == value; }
    // A ticket for the current generation.
    Ticket ticket() const { return Ticket(m_counter, current()); }
    // Starts a new generation and returns its ticket.
    Ticket advance() { return Ticket(m_counter, m_counter->fetch_add(1, std::memory_order_acq_rel) + 1); }

private:
    std::shared_ptr<std::atomic<quint64>> m_counter;
};
