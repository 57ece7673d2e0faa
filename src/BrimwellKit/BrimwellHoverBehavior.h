#pragma once
// Hover options of a presenter, as bits of one value.
#include <cstdint>
#include <initializer_list>

class BrimwellHoverBehavior {
public:
    enum Option : std::int64_t {
        KeepVisible = 1,    // a hide while the pointer is on the content waits until it leaves
        HapticFeedback = 2, // a haptic tick on every change of the hover flag
        IncreaseShadow = 4, // a deeper shadow while hovered
        All = 7,
    };

    constexpr BrimwellHoverBehavior() = default;
    constexpr explicit BrimwellHoverBehavior(std::int64_t raw) : m_raw(raw) {}
    constexpr BrimwellHoverBehavior(std::initializer_list<Option> options)
    {
        for (Option o : options)
            m_raw |= o;
    }
    constexpr BrimwellHoverBehavior(Option o) : m_raw(o) {}

    constexpr std::int64_t rawValue() const { return m_raw; }
    constexpr bool isEmpty() const { return m_raw == 0; }
    constexpr bool contains(BrimwellHoverBehavior o) const { return (m_raw & o.m_raw) == o.m_raw; }
    constexpr bool isSubset(BrimwellHoverBehavior of) const { return (m_raw & ~of.m_raw) == 0; }
    constexpr bool isSuperset(BrimwellHoverBehavior of) const { return of.isSubset(*this); }
    constexpr bool isDisjoint(BrimwellHoverBehavior with) const { return (m_raw & with.m_raw) == 0; }

    constexpr BrimwellHoverBehavior united(BrimwellHoverBehavior o) const { return BrimwellHoverBehavior(m_raw | o.m_raw); }
    constexpr BrimwellHoverBehavior intersected(BrimwellHoverBehavior o) const { return BrimwellHoverBehavior(m_raw & o.m_raw); }
    constexpr BrimwellHoverBehavior symmetricDifference(BrimwellHoverBehavior o) const { return BrimwellHoverBehavior(m_raw ^ o.m_raw); }
    constexpr BrimwellHoverBehavior subtracting(BrimwellHoverBehavior o) const { return BrimwellHoverBehavior(m_raw & ~o.m_raw); }

    // Adds the options; true when all of them were missing before.
    constexpr bool insert(BrimwellHoverBehavior o)
    {
        const bool wasAbsent = isDisjoint(o);
        m_raw |= o.m_raw;
        return wasAbsent;
    }
    // Removes the options; true when all of them were present.
    constexpr bool remove(BrimwellHoverBehavior o)
    {
        const bool wasPresent = contains(o);
        m_raw &= ~o.m_raw;
        return wasPresent;
    }

    friend constexpr bool operator==(BrimwellHoverBehavior a, BrimwellHoverBehavior b) { return a.m_raw == b.m_raw; }

private:
    std::int64_t m_raw = 0;
};
