#pragma once
// CaptureSource for tests: starts at once (or throws what the test sets) and
// lets the test push buffers through the IO block it was given.
#include "session/ports/CaptureSource.h"

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

class FakeCaptureSource final : public CaptureSource {
public:
    int starts = 0;
    int stops = 0;
    std::optional<QString> failWith; // the next starts throw this message
    std::exception_ptr failWithError; // or this error (an AudioTapError, ...)
    IOBlock ioBlock;
    bool interrupted = false;
    PermissionEvidence permission = PermissionEvidence::verified;
    std::function<void()> onDefaultDeviceChanged;
    std::function<void(const QString&)> onInterrupted;

    QCoro::Task<> start(IOBlock block) override
    {
        ++starts;
        if (failWithError)
            std::rethrow_exception(failWithError);
        if (failWith)
            throw std::runtime_error(failWith->toStdString());
        ioBlock = std::move(block);
        m_running = true;
        co_return;
    }
    void stop() override
    {
        ++stops;
        m_running = false;
        ioBlock = nullptr;
    }
    bool isRunning() const override { return m_running; }
    bool isInterrupted() const override { return interrupted; }
    void setEventHandlers(std::function<void()> deviceChanged, std::function<void(const QString&)> lost) override
    {
        onDefaultDeviceChanged = std::move(deviceChanged);
        onInterrupted = std::move(lost);
    }
    QCoro::Task<PermissionEvidence> probePermission() override { co_return permission; }

private:
    bool m_running = false;
};
