#pragma once
// The sound server's output devices (sinks). Each call opens a short
// connection of its own on a worker thread and ends once the server answered
// (or PulseConnection::defaultTimeout passed); the caller's thread, which runs
// a Qt event loop, never waits on the server.
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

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

// The listed devices and the default among them, read over one connection.
struct Listing {
    QList<Device> devices;
    std::optional<Device> defaultDevice; // when the default sink is listed
};

// Whether a sink with this name and description is one of ours (begins with
// "Vantorel", case-sensitive); such sinks are never listed.
bool isOwnDevice(const QString& sinkName, const QString& description);

// Every sink in the server's order, without ours and without sinks that have
// no description, and the default. Throws AudioTapError when the server cannot
// be reached or does not answer.
QCoro::Task<Listing> listing();

// The same answers, empty on any failure:
// every listed sink;
QCoro::Task<QList<Device>> outputDevices();
// the description of the sink with this index;
QCoro::Task<std::optional<QString>> name(uint32_t id);
// the server's current default sink, when it is listed.
QCoro::Task<std::optional<Device>> defaultOutputDevice();

// Makes the listed sink with this index the server's default output; false
// when there is no such sink or the server refused or did not answer. Streams
// that follow the default (the capture's monitor among them) move with it.
QCoro::Task<bool> setDefaultOutputDevice(uint32_t id);

} // namespace AudioDevices

template <>
struct std::hash<AudioDevices::Device> {
    size_t operator()(const AudioDevices::Device& device) const noexcept { return AudioDevices::qHash(device); }
};
