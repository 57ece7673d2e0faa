/*
 * Keeps one first-seen stamp per pending character: update() restamps only what follows the common
 * prefix, while consume() drops cut characters from the text and the stamps together so their
 * indexes stay aligned.
 */
#include "pipeline/text/PendingTextClock.h"

#include <algorithm>

void PendingTextClock::update(const GraphemeText& text, double now)
{
    const qsizetype p = characters.commonPrefix(text);
    if (p == characters.size() && p == text.size())
        return;
    // Truncating to the prefix and then growing with `now` keeps the older stamps: "abc" becoming
    // "abXY" keeps two stamps, and X and Y get `now`.
    observed.resize(size_t(p));
    observed.resize(size_t(text.size()), now);
    characters = text;
    changedAt = text.isEmpty() ? std::nullopt : std::optional<double>(now);
}

void PendingTextClock::consume(qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, characters.size());
    if (count == 0)
        return;
    characters = characters.slice(count);
    observed.erase(observed.begin(), observed.begin() + count);
    if (characters.isEmpty())
        changedAt.reset();
}

std::optional<double> PendingTextClock::firstNonWhitespaceSeen() const
{
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (!characters.isWhitespace(i))
            return observed[size_t(i)];
    }
    return std::nullopt;
}
