// The dormant speaker locator: which face dominates, the tile around it, the
// flip of detector boxes, stop() and the handling of one frame.
#include "surfaces/speaker/BubbleOverlayController.h"
#include "surfaces/speaker/FaceDetector.h"
#include "surfaces/speaker/FrameSource.h"
#include "surfaces/speaker/SpeakerLocator.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Rectangles are fractions of the frame; the top-left stays at (0.2, 0.2) so only the size changes
// the area.
QRectF face(double width, double height, double x = 0.2, double y = 0.2)
{
    return {x, y, width, height};
}

TEST(SpeakerLocatorTest, TheDominantFaceIsLargeAndClearlyAhead)
{
    struct Case {
        const char* what;
        QList<QRectF> faces;
        std::optional<QRectF> dominant;
    };
    // The cases bracket the lead required. 0.05 against 0.03, about 1.67 times, is not enough,
    // while 0.06 against 0.03, twice, is. Width is checked on its own: 0.09 fails and 0.1 passes,
    // even when the 0.09 face is by far the largest.
    const QRectF a05 = face(0.25, 0.2);  // area 0.05
    const QRectF a06 = face(0.3, 0.2);   // area 0.06
    const QRectF a03 = face(0.15, 0.2);  // area 0.03
    const Case cases[] = {
        {"no faces", {}, std::nullopt},
        {"0.05 and 0.03", {a05, a03}, std::nullopt},
        {"0.06 and 0.03", {a06, a03}, a06},
        {"0.03 and 0.06: the larger, wherever it is", {a03, a06}, a06},
        {"one face 0.09 wide", {face(0.09, 0.5)}, std::nullopt},
        {"one face 0.1 wide", {face(0.1, 0.1)}, face(0.1, 0.1)},
        {"largest too narrow", {face(0.09, 0.9), face(0.01, 0.01)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerLocator::dominantFace(c.faces), c.dominant) << c.what;
}

TEST(SpeakerLocatorTest, TileIsCutAtTheFrameAndBoxesAreFlippedToTheTopLeft)
{
    // 0.6 of the size on every side, cut at the border.
    const QRectF middle = SpeakerLocator::tile(QRectF(0.4, 0.4, 0.1, 0.1));
    // Worked: x = 0.4 − 0.6 × 0.1 = 0.34 and width = 0.1 + 2 × 0.06 = 0.22.
    EXPECT_NEAR(middle.x(), 0.34, 1e-12);
    EXPECT_NEAR(middle.width(), 0.22, 1e-12);
    // Here x = 0.9 − 0.06 = 0.84, but the right edge at 1.06 is cut to 1.0. The top at 0.2 − 0.12
    // is cut to 0, and the bottom is 0.2 + 0.2 + 0.12 = 0.32.
    const QRectF edge = SpeakerLocator::tile(QRectF(0.9, 0.0, 0.1, 0.2));
    EXPECT_NEAR(edge.x(), 0.84, 1e-12);
    EXPECT_NEAR(edge.y(), 0.0, 1e-12);
    EXPECT_NEAR(edge.right(), 1.0, 1e-12);
    EXPECT_NEAR(edge.bottom(), 0.32, 1e-12);
    // The flip keeps x and the size, with y' = 1 − y − h = 1 − 0.1 − 0.4 = 0.5.
    EXPECT_EQ(SpeakerLocator::topLeftBox(QRectF(0.2, 0.1, 0.3, 0.4)), QRectF(0.2, 0.5, 0.3, 0.4));
}

// Counts stopCapture calls and calls done at once, so the test can see whether the locator stopped
// its stream.
class RecordingStream final : public FrameSource {
public:
    int stops = 0;
    void stopCapture(std::function<void()> done) override
    {
        ++stops;
        done();
    }
};

// Returns the preset boxes for any image, so the test chooses what is found.
class FixedDetector final : public FaceDetector {
public:
    QList<QRectF> boxes;
    QList<QRectF> faces(const QImage&) override { return boxes; }
};

TEST(SpeakerLocatorTest, StopAndOneFrame)
{
    SpeakerLocator locator;
    // Each stop advances gen by one, even when no stream is set.
    locator.stop();
    EXPECT_EQ(locator.gen, 1);
    EXPECT_EQ(locator.stream, nullptr);

    auto stream = std::make_shared<RecordingStream>();
    locator.stream = stream;
    locator.stop();
    EXPECT_EQ(locator.gen, 2);
    EXPECT_EQ(locator.stream, nullptr);
    // Events are processed before counting, so a stop posted to the event loop has run by the time
    // stops is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(stream->stops, 1);

    // Without a detector no face is found.
    QList<std::optional<SpeakerLocation>> results;
    locator.onLocation = [&results](std::optional<SpeakerLocation> l) { results.append(l); };
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    locator.frameArrived(frame);
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].has_value());

    // A detector's box (bottom-left origin) becomes a top-left face with its tile.
    auto detector = std::make_shared<FixedDetector>();
    // This box has a bottom-left origin. Flipped, y = 1 − 0.5 − 0.3 = 0.2, which gives the
    // top-left face (0.4, 0.2, 0.2, 0.3) checked below.
    detector->boxes = {QRectF(0.4, 0.5, 0.2, 0.3)};
    locator.detector = detector;
    locator.windowFrame = QRectF(10, 20, 640, 360);
    locator.platformName = QStringLiteral("meet");
    // With this flag set, the locator records frameCount, lastRect and lastFrame, which the checks
    // below read.
    locator.captureDebugFrames = true;
    locator.frameArrived(frame);
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results[1].has_value());
    EXPECT_EQ(results[1]->faceRect, QRectF(0.4, 0.2, 0.2, 0.3));
    EXPECT_EQ(results[1]->tileRect, SpeakerLocator::tile(QRectF(0.4, 0.2, 0.2, 0.3)));
    EXPECT_EQ(results[1]->windowFrame, QRectF(10, 20, 640, 360));
    EXPECT_EQ(results[1]->platform, QStringLiteral("meet"));
    EXPECT_EQ(locator.frameCount, 1);
    EXPECT_EQ(locator.lastRect, QRectF(0.4, 0.2, 0.2, 0.3));
    EXPECT_EQ(locator.lastFrame.size(), frame.size());

    // Handling frames leaves the shared bubble overlay without a window, and hide() is then called
    // on it in that state.
    EXPECT_EQ(BubbleOverlayController::shared().window, nullptr);
    BubbleOverlayController::shared().hide();
}

} // namespace
