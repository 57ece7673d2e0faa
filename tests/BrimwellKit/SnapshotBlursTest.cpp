// A transition's kept blurs: the frames look as they did when every frame
// blurred its snapshot afresh, while each box size is blurred once.
#include "BrimwellKit/SnapshotBlurs.h"
#include "BrimwellKit/ViewTransition.h"
#include "support/ImageDifference.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

QPixmap snapshotPicture(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40 + seed, 200, 120, 230));
    p.setPen(QPen(QColor(250, 250, 250), 3));
    p.drawRoundedRect(QRectF(6, 5, w - 12, h - 10), 12, 12);
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("caption %1").arg(seed));
    p.end();
    return QPixmap::fromImage(img);
}

// One frame of a transition, drawn into a canvas with room for the spread.
QImage frame(const ViewTransition& transition, const QPixmap& snapshot, double presence, SnapshotBlurs* blurs)
{
    QImage canvas(snapshot.width() + 80, snapshot.height() + 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(20, 20, 20));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    transition.paint(p, snapshot, QRectF(40, 40, snapshot.width(), snapshot.height()), presence, blurs);
    p.end();
    return canvas;
}

} // namespace

TEST(SnapshotBlurs, ATransitionLooksAsWhenEveryFrameBlurredAndBlursEachBoxSizeOnce)
{
    const QPixmap snapshot = snapshotPicture(160, 48, 1);
    std::set<int> boxes;
    for (const ViewTransition& transition : {ViewTransition::expandedNotch(), ViewTransition{10, 0.8, 0.8, {0.5, 0.5}},
                                             ViewTransition::leadingSlot()}) {
        SnapshotBlurs blurs;
        boxes.clear();
        // Forty frames from gone to in place, the radius falling from 10 to 0.
        for (int i = 1; i < 40; ++i) {
            const double presence = i / 40.0;
            const double radius = transition.blur * (1 - presence);
            SCOPED_TRACE(testing::Message() << "presence " << presence << ", radius " << radius);
            const QImage kept = frame(transition, snapshot, presence, &blurs);
            const QImage fresh = frame(transition, snapshot, presence, nullptr);
            if (radius >= 0.5)
                boxes.insert(blurBox(radius));
            // The kept blur has room for all of its spread and is scaled from
            // there, which can round a level apart. Below a radius of about 1.2
            // a fresh blur's room is narrower than its spread and cuts the
            // faintest edge off; the kept one keeps it.
            EXPECT_LE(largestChannelDifference(kept, fresh), radius >= 1.2 ? 1 : 3);
        }
        EXPECT_EQ(blurs.blurs(), int(boxes.size()));
    }
    EXPECT_EQ(boxes.size(), 6u) << "a radius of 10 passes six box sizes";
}

TEST(SnapshotBlurs, AnotherSnapshotIsBlurredAfreshAndClearingLetsGo)
{
    SnapshotBlurs blurs;
    const QPixmap first = snapshotPicture(80, 30, 1);
    const QPixmap second = snapshotPicture(80, 30, 2);
    const SnapshotBlurs::Blurred a = blurs.of(first, 6);
    EXPECT_EQ(a.pad, 3 * blurBox(6));
    EXPECT_EQ(a.image.size(), first.size() + QSize(2 * a.pad, 2 * a.pad));
    blurs.of(first, 6.2); // the same box
    EXPECT_EQ(blurs.blurs(), 1);
    const SnapshotBlurs::Blurred b = blurs.of(second, 6);
    EXPECT_EQ(blurs.blurs(), 2);
    EXPECT_NE(a.image, b.image);
    blurs.clear();
    blurs.of(second, 6);
    EXPECT_EQ(blurs.blurs(), 3);
}
