/*
 * Adapts SystemAudioTap to CaptureSource. Instance calls go to the owned tap, while
 * probePermission uses the tap's static probe and maps its result onto the interface's own enum,
 * case by case.
 */
#include "session/ports/SystemCaptureSource.h"

#include "pipeline/audio/SystemAudioTap.h"

SystemCaptureSource::SystemCaptureSource()
    : m_tap(std::make_unique<SystemAudioTap>())
{
}

SystemCaptureSource::~SystemCaptureSource() = default;

QCoro::Task<> SystemCaptureSource::start(IOBlock ioBlock)
{
    co_await m_tap->start(std::move(ioBlock));
}

void SystemCaptureSource::stop()
{
    m_tap->stop();
}

bool SystemCaptureSource::isRunning() const
{
    return m_tap->isRunning();
}

bool SystemCaptureSource::isInterrupted() const
{
    return m_tap->isInterrupted();
}

void SystemCaptureSource::setEventHandlers(std::function<void()> onDefaultDeviceChanged,
                                           std::function<void(const QString& text)> onInterrupted)
{
    // Both handlers go straight into the tap's public members, replacing any handlers set earlier.
    m_tap->onDefaultDeviceChanged = std::move(onDefaultDeviceChanged);
    m_tap->onInterrupted = std::move(onInterrupted);
}

QCoro::Task<CaptureSource::PermissionEvidence> SystemCaptureSource::probePermission()
{
    // A static call, so the probe does not go through m_tap or touch its state.
    const SystemAudioTap::PermissionEvidence evidence = co_await SystemAudioTap::probePermission();
    switch (evidence) {
    case SystemAudioTap::PermissionEvidence::verified:
        co_return PermissionEvidence::verified;
    case SystemAudioTap::PermissionEvidence::unconfirmed:
        co_return PermissionEvidence::unconfirmed;
    case SystemAudioTap::PermissionEvidence::failed:
        // failed leaves the switch; the return below it also covers any value outside the three
        // listed cases.
        break;
    }
    co_return PermissionEvidence::failed;
}
