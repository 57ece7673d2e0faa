#pragma once
// The sound's window on this desktop: the playing processes from the sound
// server's sink inputs, their front window from the EWMH window manager's
// stacking list. Each lookup waits for the sound server at most a short
// bound (it runs on the main thread); a failure gives no processes.
#include "surfaces/panel/AudioSourceWindow.h"

#include <functional>
#include <memory>

class X11Connection;

class SystemAudioSourceWindow final : public AudioSourceWindow {
public:
    // The null provider without an X11 display or without an EWMH window
    // manager (pure Wayland included). `referenceHeight` gives Qt's y of the
    // primary screen's bottom edge for the conversion to bottom-left coordinates.
    static std::unique_ptr<AudioSourceWindow> create(std::function<double()> referenceHeight);
    ~SystemAudioSourceWindow() override;

    // The other processes playing sound now, as audioOutputPIDs() gives them,
    // whether or not a window manager runs; empty when the sound server does
    // not answer within the bound.
    static QList<qint64> playingProcesses();

    QList<qint64> audioOutputPIDs() override { return playingProcesses(); }
    std::optional<QRectF> frontWindowFrame(const QList<qint64>& pids) override;

private:
    SystemAudioSourceWindow(std::unique_ptr<X11Connection> x11, std::function<double()> referenceHeight);

    std::unique_ptr<X11Connection> m_x11;
    std::function<double()> m_referenceHeight;
};
