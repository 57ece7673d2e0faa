/*
 * Turns captured frames into speaker locations. frameArrived detects faces and picks the dominant
 * one on the source's thread, then queues the result to the locator's thread. There it updates
 * lastFrame, lastRect and frameCount and calls onLocation. stop() raises gen and detaches the
 * stream at once, while the source's stop request runs later on the locator's thread.
 */
#include "surfaces/speaker/SpeakerLocator.h"

#include "surfaces/speaker/FaceDetector.h"
#include "surfaces/speaker/FrameSource.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

SpeakerLocator::SpeakerLocator(QObject* parent) : QObject(parent) {}

void SpeakerLocator::stop()
{
    ++gen;
    std::shared_ptr<FrameSource> current = std::exchange(stream, nullptr);
    if (!current)
        return;
    // The lambda's shared_ptr copy keeps the source alive until the queued stop runs, although
    // stream is already null.
    QMetaObject::invokeMethod(
        this, [current] { current->stopCapture([] {}); }, Qt::QueuedConnection);
}

void SpeakerLocator::frameArrived(const QImage& frame)
{
    if (frame.isNull())
        return;
    const std::optional<QRectF> face = dominantFace(detectAllFaces(detector.get(), frame));
    // A deep copy, taken only while debug capture is on, so the kept image has its own pixels.
    const QImage debugImage = captureDebugFrames ? frame.copy() : QImage();
    // The queued lambda checks this pointer, so a locator destroyed before it runs is never
    // touched.
    QPointer<SpeakerLocator> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, face, debugImage] {
            if (!self)
                return;
            if (!debugImage.isNull())
                self->lastFrame = debugImage;
            self->lastRect = face;
            // Without a face, lastRect becomes empty and frameCount stays unchanged.
            if (!face) {
                if (self->onLocation)
                    self->onLocation(std::nullopt);
                return;
            }
            ++self->frameCount;
            if (self->onLocation)
                self->onLocation(SpeakerLocation{tile(*face), face, self->windowFrame, self->platformName});
        },
        Qt::QueuedConnection);
}

QList<QRectF> SpeakerLocator::detectAllFaces(FaceDetector* detector, const QImage& frame)
{
    QList<QRectF> faces;
    if (!detector)
        return faces;
    for (const QRectF& box : detector->faces(frame))
        faces.append(topLeftBox(box));
    return faces;
}

QRectF SpeakerLocator::topLeftBox(const QRectF& box)
{
    // Flips y only: a box at y 0.1 with height 0.3 starts at 0.6 from the top.
    return {box.x(), 1 - box.y() - box.height(), box.width(), box.height()};
}

std::optional<QRectF> SpeakerLocator::dominantFace(const QList<QRectF>& faces)
{
    QList<QRectF> sorted = faces;
    const auto area = [](const QRectF& r) { return r.width() * r.height(); };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QRectF& a, const QRectF& b) { return area(a) > area(b); });
    // Only the largest face is checked against the 0.1 width.
    if (sorted.isEmpty() || sorted.first().width() < 0.1)
        return std::nullopt;
    if (sorted.size() == 1)
        return sorted.first();
    // Areas 0.09 and 0.05 pass, since 0.09 >= 0.09. Two equal faces give none.
    if (area(sorted[0]) >= 1.8 * area(sorted[1]))
        return sorted.first();
    return std::nullopt;
}

QRectF SpeakerLocator::tile(const QRectF& face)
{
    // A face at (0.4, 0.4) sized 0.2 grows to (0.28, 0.28) sized 0.44. Near an edge, intersected()
    // trims it to the unit square.
    const QRectF grown = face.adjusted(-0.6 * face.width(), -0.6 * face.height(), 0.6 * face.width(),
                                       0.6 * face.height());
    return grown.intersected(QRectF(0, 0, 1, 1));
}
