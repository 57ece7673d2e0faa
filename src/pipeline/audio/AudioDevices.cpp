#include "pipeline/audio/AudioDevices.h"

#include "foundation/Log.h"
#include "foundation/WorkerJob.h"
#include "pipeline/audio/AudioTapError.h"
#include "pipeline/audio/PulseConnection.h"

#include <memory>

namespace AudioDevices {

namespace {

const QString kOwnPrefix = QStringLiteral("Vantorel");

// The sinks and the default sink's name, from one connection. Blocks on the
// server (at most PulseConnection::defaultTimeout in all); worker threads only.
struct Snapshot {
    std::vector<PulseConnection::SinkInfo> sinks;
    QString defaultSinkName;
};

Snapshot snapshotBlocking()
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
    auto name = connection.defaultSinkName(&error);
    if (!name)
        throw AudioTapError::step(AudioTapError::stepListDevices, error);
    return Snapshot{std::move(*sinks), *name};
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

} // namespace AudioDevices
