#pragma once
// The one start/stop entry of the hotkey, the menu and the banners (toggle)
// and what each banner button does (performBanner).
//
// toggle(): idle starts a session and shows the caption surface; a paused
// session resumes; a running, resuming or starting one stops and hides.
// Banner buttons: login opens the main window; openSettings the desktop's
// sound settings; retry starts a session when none runs, brings every
// unfinished translation back when capture runs, and restarts capture when it
// is down.
//
// Main thread only.
#include "session/records/CaptionBanner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;
class PauseResume;
class ChunkFlow;
class CaptionPlacement;

class SessionControls {
public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    SessionControls(CaptionState& state, SessionLifecycle& lifecycle, PauseResume& pauseResume, ChunkFlow& flow,
                    CaptionPlacement& placement);
    ~SessionControls();
    SessionControls(const SessionControls&) = delete;
    SessionControls& operator=(const SessionControls&) = delete;

    void toggle();
    void performBanner(CaptionBanner::Action action);

    // How the sound settings are found and started (tests record instead).
    void setSettingsLauncher(std::function<QString(const QString&)> find, Launcher launch)
    {
        m_find = std::move(find);
        m_launch = std::move(launch);
    }

private:
    void retry();
    QCoro::Task<> restartCapture(quint64 generation);

    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    PauseResume& m_pauseResume;
    ChunkFlow& m_flow;
    CaptionPlacement& m_placement;
    std::function<QString(const QString&)> m_find;
    Launcher m_launch;
    QCoro::Task<> m_captureTask;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
