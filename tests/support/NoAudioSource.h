#pragma once
// A desktop where no program plays sound: the caption panel finds no window to follow.
#include "surfaces/panel/AudioSourceWindow.h"

class NoAudioSource final : public AudioSourceWindow {
public:
    QList<qint64> audioOutputPIDs() override { return {}; }
    std::optional<QRectF> frontWindowFrame(const QList<qint64>&) override { return std::nullopt; }
};
