#pragma once
// Which other processes record from a microphone right now: the process ids
// of the sound server's source outputs that read a source that is not the
// monitor of an output ("application.process.id"). Our own process never
// counts. Asks the sound server synchronously (bounded by `timeout`); an
// unreachable server gives an empty list.
#include <QList>
#include <chrono>

namespace MicUsers {

QList<qint64> list(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace MicUsers
