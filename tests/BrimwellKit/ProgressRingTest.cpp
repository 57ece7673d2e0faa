// The progress ring's pixels at chosen moments of its first sweep (the clock
// is a fake, so each grab shows one exact moment).
#include "BrimwellKit/InfoLabelView.h"
#include "BrimwellKit/NotchEnvironment.h"
#include "BrimwellKit/ProgressRing.h"
#include "support/FakeClock.h"

#include <QImage>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

class ProgressRingTest : public ::testing::Test {
protected:
    ProgressRingTest()
    {
        ProgressRing::setClock([this] { return clock.uptime(); });
        NotchEnvironment::setStyle(&host, BrimwellStyle::notch());
        host.resize(100, 100);
    }
    ~ProgressRingTest() override { ProgressRing::setClock(nullptr); }

    // A 40 x 40 ring in the given slot, shown now.
    ProgressRing* ring(BrimwellSection section)
    {
        auto* slot = new QWidget(&host);
        NotchEnvironment::setSection(slot, section);
        slot->setGeometry(0, 0, 40, 40);
        auto* r = new ProgressRing(value, QColor(0, 200, 0), slot);
        r->setGeometry(0, 0, 40, 40);
        host.show();
        return r;
    }

    static bool green(const QImage& img, double angleDegrees, double radius)
    {
        const double a = qDegreesToRadians(angleDegrees); // clockwise from 12 o'clock
        const QPoint p(int(20 + radius * std::sin(a)), int(20 - radius * std::cos(a)));
        const QColor c = img.pixelColor(p);
        return c.green() - c.red() > 80 && c.alpha() > 128;
    }
    // Arc pixels down the column through 12 o'clock: the line's width there.
    static int widthAtTop(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < 20; ++y) {
            const QColor c = img.pixelColor(20, y);
            n += (c.green() - c.red() > 80 && c.alpha() > 128) ? 1 : 0;
        }
        return n;
    }

    FakeClock clock;
    QWidget host;
    std::shared_ptr<ProgressValue> value = std::make_shared<ProgressValue>(0.25);
};

TEST_F(ProgressRingTest, SweepsToAQuarterAndRedrawsChangesAtOnce)
{
    ProgressRing* r = ring(BrimwellSection::Expanded);
    EXPECT_EQ(r->thickness(), 4);
    const double radius = (40 - 4) / 2.0;

    clock.advance(0.09); // before the 0.1 s delay: nothing of the arc
    QImage img = r->grab().toImage();
    for (double a : {10.0, 45.0, 80.0})
        EXPECT_FALSE(green(img, a, radius)) << a;

    clock.advance(1.0 - 0.09); // the sweep is over
    EXPECT_EQ(r->sweep(), 1.0);
    img = r->grab().toImage();
    for (double a : {20.0, 45.0, 70.0})
        EXPECT_TRUE(green(img, a, radius)) << a; // 12 to 3 o'clock
    for (double a : {135.0, 225.0, 315.0})
        EXPECT_FALSE(green(img, a, radius)) << a;
    EXPECT_NEAR(widthAtTop(img), 4, 1);

    value->setValue(0.5); // no sweep of its own: at once
    img = r->grab().toImage();
    EXPECT_TRUE(green(img, 135, radius));
    EXPECT_FALSE(green(img, 225, radius));
}

TEST_F(ProgressRingTest, MidwayAndThinnerInACompactSlot)
{
    ProgressRing* r = ring(BrimwellSection::CompactTrailing);
    EXPECT_EQ(r->thickness(), 3);
    clock.advance(0.1 + 0.4);
    EXPECT_GT(r->sweep(), 0.5); // the curve starts steep
    EXPECT_LT(r->sweep(), 1.0);
    clock.advance(1);
    EXPECT_NEAR(widthAtTop(r->grab().toImage()), 3, 1);

    // Shown again afresh: the sweep starts over.
    r->hide();
    r->show();
    EXPECT_EQ(r->sweep(), 0);
}

TEST_F(ProgressRingTest, LabelViewPadsTheRingAndDefaultsItsColour)
{
    InfoLabelView view(InfoLabel::progress(value), &host);
    view.setGeometry(0, 0, 44, 44);
    host.show();
    ASSERT_TRUE(view.ring());
    EXPECT_EQ(view.ring()->geometry(), QRect(2, 2, 40, 40));
    EXPECT_EQ(view.ring()->arcColor(), QColor(Qt::white)); // on a notch

    QWidget outside;
    InfoLabelView plain(InfoLabel::progress(value), &outside);
    EXPECT_EQ(plain.ring()->arcColor(), plain.palette().color(QPalette::WindowText));
    EXPECT_EQ(plain.ring()->thickness(), 4); // outside any slot: the expanded default
}

} // namespace
