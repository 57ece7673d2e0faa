/*
 * Runs the blocking side of a libpulse client: the constructor starts a threaded main loop and a
 * context, then connect() and each query send one request and sleep in waitFor() until a callback
 * signals a result, the context dies or a timer fires. Every wait is bounded by its own timeout
 * and by the shared deadline from setDeadline(). Query callbacks write into a struct on the
 * caller's stack. The wait must therefore end, and a running operation be cancelled, before that
 * struct goes out of scope, which await() does.
 */
#include "pipeline/audio/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include <QByteArray>

#include <algorithm>

namespace {

// Failed and terminated are final states: no later callback can satisfy a wait, so every wait
// stops on either.
bool isDead(pa_context_state_t state)
{
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

// Lives on waitFor()'s stack; the timer callback sets `passed` and wakes the waiter.
struct Deadline {
    PulseConnection* connection;
    bool passed = false;
};

} // namespace

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_loop, "pulse-loop");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vantorel");
    pa_context_set_state_callback(m_context, &PulseConnection::stateCallback, this);
    pa_threaded_mainloop_start(m_loop);
}

PulseConnection::~PulseConnection()
{
    {
        // Every callback goes before the loop's thread is stopped: nothing it
        // reports after this reaches the owner.
        Locker lock(*this);
        onStateChanged = nullptr;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        if (pa_context_get_state(m_context) != PA_CONTEXT_UNCONNECTED)
            pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    // Runs outside the lock because libpulse requires the loop to be unlocked when its thread is
    // stopped.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Waiters are woken first so they re-check the new state, then the owner's hook sees it.
void PulseConnection::stateCallback(pa_context* c, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    connection->signal();
    if (connection->onStateChanged)
        connection->onStateChanged(pa_context_get_state(c));
}

int PulseConnection::connect(std::chrono::milliseconds timeout)
{
    Locker lock(*this);
    // A request refused at once returns the context's error without waiting.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return lastError();
    const bool settled = waitFor(
        [this] {
            const auto state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || isDead(state);
        },
        timeout);
    if (!settled)
        return PA_ERR_TIMEOUT;
    return isReady() ? 0 : lastError();
}

bool PulseConnection::isReady() const
{
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

int PulseConnection::lastError() const
{
    // Maps PA_OK to PA_ERR_UNKNOWN, so a failure is never reported as 0, which connect() uses for
    // success.
    const int error = pa_context_errno(m_context);
    return error != PA_OK ? error : PA_ERR_UNKNOWN;
}

bool PulseConnection::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // A condition already met returns without creating a timer.
    if (done())
        return true;
    // The shared deadline narrows the wait: a 5000 ms timeout with 1200 ms left on the deadline
    // waits at most 1200 ms.
    if (!m_deadline.isForever()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline.remainingTimeAsDuration());
        timeout = std::min(timeout, left);
    }
    Deadline deadline{this};
    pa_time_event* timer = pa_context_rttime_new(
        m_context, pa_rtclock_now() + pa_usec_t(timeout.count()) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            auto* d = static_cast<Deadline*>(userdata);
            d->passed = true;
            d->connection->signal();
        },
        &deadline);
    // A failed context ends every wait: nothing can come any more.
    while (!done() && !deadline.passed && !isDead(pa_context_get_state(m_context)))
        pa_threaded_mainloop_wait(m_loop);
    // The timer event is freed before returning because its userdata, `deadline`, lives on this
    // stack frame.
    if (timer)
        pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    // Re-checks done(), so a result that arrives together with the timeout still counts.
    return done();
}

bool PulseConnection::await(pa_operation* op, int* error, std::chrono::milliseconds timeout)
{
    // A null operation means libpulse refused the request.
    if (!op) {
        *error = lastError();
        return false;
    }
    const bool finished = waitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, timeout);
    // Cancelling stops later callbacks from writing into the caller's query struct after it is
    // gone.
    if (!finished)
        pa_operation_cancel(op);
    const bool ok = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    if (!ok)
        *error = finished || !isReady() ? lastError() : PA_ERR_TIMEOUT;
    return ok;
}

namespace {

struct SinkQuery {
    PulseConnection* connection;
    std::vector<PulseConnection::SinkInfo> sinks;
    bool failed = false;
};

// List callbacks run once per entry and once more with eol set; a negative eol marks failure. Each
// call signals so the waiter re-checks its operation. Null strings become empty.
void collectSink(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* query = static_cast<SinkQuery*>(userdata);
    if (eol < 0)
        query->failed = true;
    else if (eol == 0 && info) {
        PulseConnection::SinkInfo sink;
        sink.index = info->index;
        sink.name = QString::fromUtf8(info->name ? info->name : "");
        sink.description = QString::fromUtf8(info->description ? info->description : "");
        sink.monitorSource = QString::fromUtf8(info->monitor_source_name ? info->monitor_source_name : "");
        sink.sampleSpec = info->sample_spec;
        query->sinks.push_back(std::move(sink));
    }
    query->connection->signal();
}

struct PlayingQuery {
    PulseConnection* connection;
    std::vector<qint64> pids;
    bool failed = false;
};

// Corked inputs are skipped. The process ID property must parse as an integer above 0. A linear
// search drops repeats and keeps first-seen order.
void collectPlaying(pa_context*, const pa_sink_input_info* info, int eol, void* userdata)
{
    auto* query = static_cast<PlayingQuery*>(userdata);
    if (eol < 0) {
        query->failed = true;
    } else if (eol == 0 && info && !info->corked && info->proplist) {
        bool ok = false;
        const char* value = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        const qint64 pid = value ? QByteArray(value).toLongLong(&ok) : 0;
        if (ok && pid > 0 && std::find(query->pids.begin(), query->pids.end(), pid) == query->pids.end())
            query->pids.push_back(pid);
    }
    query->connection->signal();
}

} // namespace

std::optional<std::vector<qint64>> PulseConnection::playingProcessIDs(int* error)
{
    PlayingQuery query{this, {}};
    if (!await(pa_context_get_sink_input_info_list(m_context, &collectPlaying, &query), error))
        return std::nullopt;
    if (query.failed) {
        *error = lastError();
        return std::nullopt;
    }
    return std::move(query.pids);
}

std::optional<QString> PulseConnection::defaultSinkName(int* error)
{
    struct Query {
        PulseConnection* connection;
        std::optional<QString> name;
    } query{this, std::nullopt};
    pa_operation* op = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            // On failure libpulse passes null info, which leaves `name` unset and becomes an error
            // below. An empty default sink name is returned as an empty string.
            if (info)
                q->name = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
            q->connection->signal();
        },
        &query);
    if (!await(op, error))
        return std::nullopt;
    if (!query.name) {
        *error = lastError();
        return std::nullopt;
    }
    return query.name;
}

std::optional<std::vector<PulseConnection::SinkInfo>> PulseConnection::sinks(int* error)
{
    SinkQuery query{this, {}};
    if (!await(pa_context_get_sink_info_list(m_context, &collectSink, &query), error))
        return std::nullopt;
    if (query.failed) {
        *error = lastError();
        return std::nullopt;
    }
    return std::move(query.sinks);
}

std::optional<PulseConnection::SinkInfo> PulseConnection::sinkByName(const QString& name, int* error)
{
    SinkQuery query{this, {}};
    // Kept alive until await() returns, because libpulse reads the name while sending the request.
    const QByteArray utf8 = name.toUtf8();
    if (!await(pa_context_get_sink_info_by_name(m_context, utf8.constData(), &collectSink, &query), error))
        return std::nullopt;
    // Any failure, including a missing sink, is reported as PA_ERR_NOENTITY.
    if (query.failed || query.sinks.empty()) {
        *error = PA_ERR_NOENTITY;
        return std::nullopt;
    }
    return std::move(query.sinks.front());
}
