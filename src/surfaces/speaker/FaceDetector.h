#pragma once
// Finds faces in a frame: each as a normalised box with its origin at the
// frame's bottom left (as detectors report them). No detector exists here, so
// the speaker locator finds no faces.
#include <QImage>
#include <QList>
#include <QRectF>

class FaceDetector {
public:
    virtual ~FaceDetector() = default;
    // Empty when detection fails or finds nothing.
    virtual QList<QRectF> faces(const QImage& frame) = 0;
};
