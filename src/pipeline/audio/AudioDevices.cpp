#include "pipeline/audio/AudioDevices.h"

#include "pipeline/audio/PulseConnection.h"

#include <memory>

namespace AudioDevices {

namespace {

const QString kOwnPrefix = QStringLiteral("Vantorel");

// The listed sinks and the default sink's name, from one connection.
struct Snapshot {
    std::vector<PulseConnection::SinkInfo> sinks;
    QString defaultSinkName;
};

std::optional<Snapshot> snapshot(bool withDefault)
{
    PulseConnection connection;
    if (connection.connect() != 0)
        return std::nullopt;
    PulseConnection::Locker lock(connection);
    int error = 0;
    auto sinks = connection.sinks(&error);
    if (!sinks)
        return std::nullopt;
    Snapshot result{std::move(*sinks), QString()};
    if (withDefault) {
        auto name = connection.defaultSinkName(&error);
        if (!name)
            return std::nullopt;
        result.defaultSinkName = *name;
    }
    return result;
}

bool isListed(const PulseConnection::SinkInfo& sink)
{
    return !sink.description.isEmpty() && !isOwnDevice(sink.name, sink.description);
}

} // namespace

bool isOwnDevice(const QString& sinkName, const QString& description)
{
    return sinkName.startsWith(kOwnPrefix) || description.startsWith(kOwnPrefix);
}

QList<Device> outputDevices()
{
    QList<Device> devices;
    if (auto shot = snapshot(false)) {
        for (const auto& sink : shot->sinks) {
            if (isListed(sink))
                devices.append({sink.index, sink.description});
        }
    }
    return devices;
}

std::optional<QString> name(uint32_t id)
{
    if (auto shot = snapshot(false)) {
        for (const auto& sink : shot->sinks) {
            if (sink.index == id && !sink.description.isEmpty())
                return sink.description;
        }
    }
    return std::nullopt;
}

std::optional<Device> defaultOutputDevice()
{
    if (auto shot = snapshot(true)) {
        for (const auto& sink : shot->sinks) {
            if (sink.name == shot->defaultSinkName && isListed(sink))
                return Device{sink.index, sink.description};
        }
    }
    return std::nullopt;
}

} // namespace AudioDevices
