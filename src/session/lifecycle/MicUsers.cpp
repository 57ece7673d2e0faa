/*
 * Lists other processes that record from a microphone by querying PulseAudio synchronously. list()
 * opens its own connection and, under the connection's lock, issues two introspection queries in
 * order. The first gathers sources that monitor a sink; the second gathers (source, pid) pairs of
 * source outputs. The callbacks fill a shared Query and signal the connection when each list ends.
 * The pairs are then filtered down to a list of distinct pids in first-seen order.
 */
#include "session/lifecycle/MicUsers.h"

#include "pipeline/audio/PulseConnection.h"

#include <QCoreApplication>
#include <QSet>
#include <pulse/introspect.h>

namespace {

struct Query {
    PulseConnection* connection = nullptr;
    QSet<uint32_t> monitors;       // sources that monitor an output
    QList<QPair<uint32_t, qint64>> outputs; // (source, process id)
    bool done = false;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* q = static_cast<Query*>(data);
    // A nonzero eol ends the list; PulseAudio passes a negative one on failure, which ends the
    // query the same way.
    if (eol != 0) {
        q->done = true;
        q->connection->signal();
        return;
    }
    if (info && info->monitor_of_sink != PA_INVALID_INDEX)
        q->monitors.insert(info->index);
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* data)
{
    auto* q = static_cast<Query*>(data);
    if (eol != 0) {
        q->done = true;
        q->connection->signal();
        return;
    }
    if (!info || !info->proplist)
        return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    bool ok = false;
    // Example: "1234" is kept as 1234. A missing property, "abc" or "0" is skipped.
    const qint64 value = pid ? QByteArray(pid).toLongLong(&ok) : 0;
    if (ok && value > 0)
        q->outputs.append({info->source, value});
}

} // namespace

namespace MicUsers {

QList<qint64> list(std::chrono::milliseconds timeout)
{
    PulseConnection connection;
    connection.setDeadline(QDeadlineTimer(timeout));
    // A connection failure gives an empty list, the same as no users.
    if (connection.connect(timeout) != 0)
        return {};
    Query query;
    query.connection = &connection;
    {
        PulseConnection::Locker lock(connection);
        int error = 0;
        query.done = false;
        // If either query fails to finish in time the result is empty, never partial.
        if (!connection.await(pa_context_get_source_info_list(connection.context(), onSource, &query), &error, timeout))
            return {};
        query.done = false;
        if (!connection.await(pa_context_get_source_output_info_list(connection.context(), onSourceOutput, &query),
                              &error, timeout))
            return {};
    }
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> users;
    for (const auto& [source, pid] : query.outputs) {
        // Example: outputs (5,100), (3,200), (5,100) with source 3 a monitor give [100].
        if (pid == self || query.monitors.contains(source) || users.contains(pid))
            continue;
        users.append(pid);
    }
    return users;
}

} // namespace MicUsers
