#pragma once
// Where the dominant face of a meeting window's video is: the region around it
// and the face itself in normalised frame coordinates (0...1, origin at the
// frame's top left), the captured window's frame on screen and the meeting
// platform's name.
#include <QRectF>
#include <QString>

#include <optional>

struct SpeakerLocation {
    QRectF tileRect;
    std::optional<QRectF> faceRect;
    QRectF windowFrame;
    QString platform;

    friend bool operator==(const SpeakerLocation&, const SpeakerLocation&) = default;
};
