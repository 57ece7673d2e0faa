/*
 * Runs a coroutine that sleeps on the injected clock until the sooner of the idle and total
 * limits, then marks the deadline over and calls `onExpire` once. The owner shares the deadline
 * and may set `over` or move `lastActivity` while it sleeps.
 */
#include "pipeline/translation/exchange/ExchangeDeadline.h"

#include <algorithm>
#include <cmath>

namespace {

QCoro::Task<> watch(Clock& clock, std::shared_ptr<ExchangeDeadline> deadline)
{
    for (;;) {
        if (deadline->over)
            co_return;
        // The sooner of the two limits. For example, with idle 15, total 30, started 0 and
        // activity at 20, this is min(35, 30) = 30.
        const double due = std::min(deadline->lastActivity + deadline->idle, deadline->started + deadline->total);
        const double now = clock.uptime();
        if (now >= due) {
            deadline->over = true;
            // The callback may end the owner; nothing here is touched after it.
            const auto expire = std::move(deadline->onExpire);
            if (expire)
                expire();
            co_return;
        }
        // This rounds up to whole milliseconds with a minimum of 1, so a due time that is a
        // fraction of a millisecond away still sleeps.
        const auto wait = std::max<qint64>(1, qint64(std::ceil((due - now) * 1000.0)));
        co_await clock.sleepFor(std::chrono::milliseconds(wait));
    }
}

} // namespace

std::shared_ptr<ExchangeDeadline> ExchangeDeadline::start(Clock& clock, double idle, double total)
{
    auto deadline = std::make_shared<ExchangeDeadline>();
    deadline->started = deadline->lastActivity = clock.uptime();
    deadline->idle = idle;
    deadline->total = total;
    watch(clock, deadline);
    return deadline;
}
