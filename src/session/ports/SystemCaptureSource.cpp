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
