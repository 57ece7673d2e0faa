#pragma once
// Finds the dominant face in the frames of a meeting window so that a caption
// bubble could sit next to the person speaking. Dormant: nothing creates a
// frame source or a face detector for it on Linux, sets its callback or starts
// it; the frame handling is complete all the same.
//
// Frames arrive on the source's thread (frameArrived); every change of the
// locator's fields and every call of onLocation happens on its own (main)
// thread.
#include "surfaces/speaker/SpeakerLocation.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class FaceDetector;
class FrameSource;

class SpeakerLocator final : public QObject {
    Q_OBJECT
public:
    explicit SpeakerLocator(QObject* parent = nullptr);

    // Called with each result; nothing when no dominant face was found.
    std::function<void(std::optional<SpeakerLocation>)> onLocation;
    bool calibrationLogging = true; // read by nothing here
    std::shared_ptr<FrameSource> stream;
    QRectF windowFrame;
    QString platformName;
    int frameCount = 0;             // results with a face delivered
    QImage lastFrame;               // kept while captureDebugFrames is on
    int gen = 0;                    // raised by every stop()
    std::optional<QRectF> lastRect; // the last dominant face
    bool captureDebugFrames = false;
    std::shared_ptr<FaceDetector> detector;

    // Takes the stream out and asks it (on this thread, later) to stop.
    void stop();
    // One captured frame, on the source's thread.
    void frameArrived(const QImage& frame);

    // All faces of a frame, as top-left boxes; none without a detector.
    static QList<QRectF> detectAllFaces(FaceDetector* detector, const QImage& frame);
    // A bottom-left normalised box as the same box from the top left.
    static QRectF topLeftBox(const QRectF& bottomLeftBox);
    // The largest face when it clearly dominates: at least 0.1 wide, and at
    // least 1.8 times the area of the second; none otherwise.
    static std::optional<QRectF> dominantFace(const QList<QRectF>& faces);
    // The face grown by 0.6 of its size on every side, cut at the frame's border.
    static QRectF tile(const QRectF& face);
};
