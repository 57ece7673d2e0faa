/*
 * Adapts the caption session object to QuitSession; the quit logic reaches the session only
 * through these overrides.
 */
#pragma once
// QuitSession over the caption session object. Main thread.
#include "shell/QuitSession.h"

class CaptionState;

class CaptionQuitSession final : public QuitSession {
public:
    explicit CaptionQuitSession(CaptionState& state) : m_state(state) {}

    bool active() const override;
    void stop() override;
    void finishBy(std::chrono::milliseconds timeLeft) override;
    bool hasPendingWork() const override;
    QCoro::Task<> pendingWorkFinished() override;

private:
    // A reference, not owned: the session must outlive this adapter.
    CaptionState& m_state;
};
