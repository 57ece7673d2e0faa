#pragma once
// Where the sound comes from: the processes playing audio now, and the front
// window of those processes that is large enough to carry the captions. The
// real one asks the sound server and the window manager; the null one (no
// EWMH window manager, no X11 display) finds nothing, so the panel is placed
// without a source.
#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

class AudioSourceWindow {
public:
    virtual ~AudioSourceWindow() = default;
    // The other processes playing sound, in the sound server's order, each once.
    virtual QList<qint64> audioOutputPIDs() = 0;
    // The frame (bottom-left coordinates) of the frontmost qualifying window of `pids`.
    virtual std::optional<QRectF> frontWindowFrame(const QList<qint64>& pids) = 0;
};

class NullAudioSourceWindow final : public AudioSourceWindow {
public:
    QList<qint64> audioOutputPIDs() override { return {}; }
    std::optional<QRectF> frontWindowFrame(const QList<qint64>&) override { return std::nullopt; }
};
