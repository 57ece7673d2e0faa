/*
 * Declares the CaptureSource adapter that owns a SystemAudioTap, which is forward-declared here.
 */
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
    bool isInterrupted() const override;
    void setEventHandlers(std::function<void()> onDefaultDeviceChanged,
                          std::function<void(const QString& text)> onInterrupted) override;
    QCoro::Task<PermissionEvidence> probePermission() override;

    // Reaches the owned tap for what the interface lacks; the reference is valid only while this
    // object lives.
    SystemAudioTap& tap() { return *m_tap; }

private:
    std::unique_ptr<SystemAudioTap> m_tap;
};
