#pragma once
// Time limits of one HTTP exchange, watched on the injected clock: no data for
// `idle` seconds, or `total` seconds in all, calls `onExpire` once.
#include "foundation/Clock.h"

#include <functional>
#include <memory>

struct ExchangeDeadline {
    double started = 0;
    double lastActivity = 0;
    double idle = 0;
    double total = 0;
    bool over = false; // set by the owner to stop watching, or once expired
    std::function<void()> onExpire;

    // Starts watching; the watch holds the returned object, not its owner.
    static std::shared_ptr<ExchangeDeadline> start(Clock& clock, double idle, double total);
};
