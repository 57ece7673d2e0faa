#pragma once
// First-seen times of the not-yet-cut transcript characters, and when that text
// last changed. The chunk cutter derives from it how old the uncut text is and
// how long it has been stable. Times are uptime seconds passed in by the caller.
#include "pipeline/text/GraphemeText.h"

#include <optional>
#include <vector>

struct PendingTextClock {
    // The pending (uncut) text.
    GraphemeText characters;
    // Per character: the uptime at which it was first seen at its position with
    // everything before it unchanged.
    std::vector<double> observed;
    // Uptime of the last change; nothing while the text is empty.
    std::optional<double> changedAt;

    // Takes the current pending text. An equivalent text changes nothing; otherwise
    // characters after the common prefix are stamped with `now`.
    void update(const GraphemeText& text, double now);
    // Drops the first `count` characters once they were cut into a chunk.
    void consume(qsizetype count);

    // First-seen time of the first non-whitespace character, if there is one.
    std::optional<double> firstNonWhitespaceSeen() const;
};
