#pragma once
// A first-in, first-out queue that keeps at most `capacity` items: pushing onto
// a full queue evicts the oldest item and counts it as dropped. Not
// synchronised; the owner guards it with its own lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

template<typename T>
class DropOldestQueue {
public:
    explicit DropOldestQueue(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

    // Appends `item`; returns the evicted oldest item when the queue was full.
    std::optional<T> push(T item)
    {
        std::optional<T> evicted;
        if (m_items.size() >= m_capacity) {
            evicted = std::move(m_items.front());
            m_items.pop_front();
            ++m_dropped;
        }
        m_items.push_back(std::move(item));
        return evicted;
    }

    // Removes and returns the oldest item; none when empty.
    std::optional<T> pop()
    {
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        return item;
    }

    void clear() { m_items.clear(); }
    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Items evicted since the queue was made.
    std::uint64_t dropped() const { return m_dropped; }

private:
    std::size_t m_capacity;
    std::deque<T> m_items;
    std::uint64_t m_dropped = 0;
};
