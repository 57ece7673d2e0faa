#pragma once
// SuspendSession over the caption session object. Main thread.
#include "shell/SuspendSession.h"

class CaptionState;

class CaptionSuspendSession final : public SuspendSession {
public:
    explicit CaptionSuspendSession(CaptionState& state) : m_state(state) {}

    bool capturing() const override;
    void pause() override;
    void resume() override;
    QCoro::Task<> saveRecord() override;

private:
    CaptionState& m_state;
};
