#pragma once
// The sound server's output devices (sinks). Each call opens a short
// connection of its own and blocks until the server answered (or a few
// seconds passed); any failure gives an empty answer.
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace AudioDevices {

struct Device {
    uint32_t id = 0; // the sink's index
    QString name;    // the sink's description, as people see it

    friend bool operator==(const Device&, const Device&) = default;
};

inline size_t qHash(const Device& device, size_t seed = 0)
{
    return qHashMulti(seed, device.id, device.name);
}

// Whether a sink with this name and description is one of ours (begins with
// "Vantorel", case-sensitive); such sinks are never listed.
bool isOwnDevice(const QString& sinkName, const QString& description);

// Every sink in the server's order, without ours and without sinks that have
// no description.
QList<Device> outputDevices();

// The description of the sink with this index.
std::optional<QString> name(uint32_t id);

// The server's current default sink, when it is listed by outputDevices().
std::optional<Device> defaultOutputDevice();

} // namespace AudioDevices

template <>
struct std::hash<AudioDevices::Device> {
    size_t operator()(const AudioDevices::Device& device) const noexcept { return AudioDevices::qHash(device); }
};
