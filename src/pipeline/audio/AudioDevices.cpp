#include "pipeline/audio/AudioDevices.h"

#include "foundation/Log.h"
#include "foundation/WorkerJob.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/PulseConnection.h"

#include <algorithm>
#include <memory>
#include <pulse/introspect.h>

namespace AudioDevices {

namespace {

const QString kOwnPrefix = QStringLiteral("Vantorel");

// The sinks and the default sink's name, from one connection. Blocks on the
// server (at most PulseConnection::defaultTimeout in all); worker threads only.
struct Snapshot {
    std::vector<PulseConnection::SinkInfo> sinks;
    QString defaultSinkName;
};

// Connects (within PulseConnection::defaultTimeout in all), lists the sinks and
// hands the locked connection and the sinks to `use`, returning what it
// returns. Throws AudioTapError when the server cannot be reached or listed.
// Worker threads only.
template <typename Use>
auto withSinks(Use use)
{
    PulseConnection connection;
    connection.setDeadline(QDeadlineTimer(PulseConnection::defaultTimeout));
    if (const int error = connection.connect(); error != 0)
        throw AudioTapError::serverUnreachable(error);
    PulseConnection::Locker lock(connection);
    int error = 0;
    auto sinks = connection.sinks(&error);
    if (!sinks)
        throw AudioTapError::step(AudioTapError::stepListDevices, error);
    return use(connection, std::move(*sinks));
}

Snapshot snapshotBlocking()
{
    return withSinks([](PulseConnection& connection, std::vector<PulseConnection::SinkInfo> sinks) {
        int error = 0;
        auto name = connection.defaultSinkName(&error);
        if (!name)
            throw AudioTapError::step(AudioTapError::stepListDevices, error);
        return Snapshot{std::move(sinks), *name};
    });
}

// The snapshot, or none (logged) when the server could not be asked.
QCoro::Task<std::optional<Snapshot>> snapshotOrNone()
{
    try {
        co_return co_await runOnWorker(&snapshotBlocking);
    } catch (const AudioTapError& e) {
        qCInfo(lcAudioTap) << "cannot list output devices:" << e.what();
        co_return std::nullopt;
    }
}

bool isListed(const PulseConnection::SinkInfo& sink)
{
    return !sink.description.isEmpty() && !isOwnDevice(sink.name, sink.description);
}

Listing listingOf(const Snapshot& shot)
{
    Listing result;
    for (const auto& sink : shot.sinks) {
        if (!isListed(sink))
            continue;
        const Device device{sink.index, sink.description};
        result.devices.append(device);
        if (sink.name == shot.defaultSinkName)
            result.defaultDevice = device;
    }
    return result;
}

// Looks the sink up by index and makes it the default by name, over one
// connection. Worker threads only.
bool setDefaultBlocking(uint32_t id)
{
    return withSinks([id](PulseConnection& connection, const std::vector<PulseConnection::SinkInfo>& sinks) {
        const auto sink = std::find_if(sinks.begin(), sinks.end(), [id](const PulseConnection::SinkInfo& s) {
            return s.index == id && isListed(s);
        });
        if (sink == sinks.end())
            return false;
        struct Answer {
            PulseConnection* connection;
            bool success = false;
        } answer{&connection};
        const QByteArray name = sink->name.toUtf8();
        pa_operation* op = pa_context_set_default_sink(
            connection.context(), name.constData(),
            [](pa_context*, int success, void* userdata) {
                auto* a = static_cast<Answer*>(userdata);
                a->success = success != 0;
                a->connection->signal();
            },
            &answer);
        int error = 0;
        return connection.await(op, &error) && answer.success;
    });
}

} // namespace

bool isOwnDevice(const QString& sinkName, const QString& description)
{
    return sinkName.startsWith(kOwnPrefix) || description.startsWith(kOwnPrefix);
}

QCoro::Task<Listing> listing()
{
    const Snapshot shot = co_await runOnWorker(&snapshotBlocking);
    co_return listingOf(shot);
}

QCoro::Task<QList<Device>> outputDevices()
{
    const auto shot = co_await snapshotOrNone();
    co_return shot ? listingOf(*shot).devices : QList<Device>();
}

QCoro::Task<std::optional<QString>> name(uint32_t id)
{
    if (const auto shot = co_await snapshotOrNone()) {
        for (const auto& sink : shot->sinks) {
            if (sink.index == id && !sink.description.isEmpty())
                co_return sink.description;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Device>> defaultOutputDevice()
{
    const auto shot = co_await snapshotOrNone();
    co_return shot ? listingOf(*shot).defaultDevice : std::nullopt;
}

QCoro::Task<bool> setDefaultOutputDevice(uint32_t id)
{
    try {
        auto job = [id] { return setDefaultBlocking(id); };
        co_return co_await runOnWorker(std::move(job));
    } catch (const AudioTapError& e) {
        qCInfo(lcAudioTap) << "cannot set the default output device:" << e.what();
        co_return false;
    }
}

} // namespace AudioDevices
