#pragma once
// CaptureSource over the system-audio tap (the mix of everything the system plays).
#include "session/ports/CaptureSource.h"

#include <memory>

class SystemAudioTap;

class SystemCaptureSource final : public CaptureSource {
public:
    SystemCaptureSource();
    ~SystemCaptureSource() override;

    QCoro::Task<> start(IOBlock ioBlock) override;
    void stop() override;
    bool isRunning() const override;

    SystemAudioTap& tap() { return *m_tap; }

private:
    std::unique_ptr<SystemAudioTap> m_tap;
};
