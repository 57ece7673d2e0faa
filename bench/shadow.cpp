// The island's shadow: a blur of the whole outline (what the shadow would cost
// blurred at its size), a step of an opening island whose corners change at
// every step (a pattern of the corners is blurred once they have moved far
// enough), a step of growth with the same corners (the kept pattern is
// stretched), and all the frames of a low island that opens.
#include "BrimwellKit/NotchShadow.h"
#include "BrimwellKit/NotchShape.h"
#include "BrimwellKit/ViewTransition.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The open island on a 1920-pixel screen: a notch outline of 640 x 190.
NotchShadow::Shape island(double width, double height)
{
    NotchShadow::Shape s;
    s.outline = NotchShape::path(QRectF(640.5, 0, width, height), 15, 20);
    s.topRadius = 15;
    s.bottomRadius = 20;
    s.blurRadius = 10;
    return s;
}

void BM_ShadowBlur(benchmark::State& state)
{
    QImage mask(642, 192, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(NotchShape::path(QRectF(0.5, 0, 640, 190), 15, 20), QColor(0, 0, 0));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(blurredImage(mask, double(state.range(0))));
}
BENCHMARK(BM_ShadowBlur)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ShadowNewCornersStep(benchmark::State& state)
{
    NotchShadow shadow;
    int step = 0;
    for (auto _ : state) {
        ++step;
        NotchShadow::Shape s = island(640 + step % 40, 190 + step % 20);
        s.topRadius = 6 + step % 9;
        s.bottomRadius = 14 + step % 6;
        s.outline = NotchShape::path(QRectF(640.5, 0, 640 + step % 40, 190 + step % 20), s.topRadius, s.bottomRadius);
        benchmark::DoNotOptimize(shadow.shadowOf(s, false));
    }
    state.counters["blurs"] = double(shadow.blurCount());
}
BENCHMARK(BM_ShadowNewCornersStep)->Unit(benchmark::kMicrosecond);

void BM_ShadowGrowthStep(benchmark::State& state)
{
    NotchShadow shadow;
    shadow.shadowOf(island(640, 190), true);
    int step = 0;
    for (auto _ : state) {
        ++step;
        benchmark::DoNotOptimize(shadow.shadowOf(island(640 + step % 40, 190 + step % 20), false));
    }
    state.counters["blurs"] = double(shadow.blurCount());
}
BENCHMARK(BM_ShadowGrowthStep)->Unit(benchmark::kMicrosecond);

// The frames of a floating island of one row as it opens: it slides in while
// its shadow's blur grows from nothing, then it grows by two rows. It is too
// low for its corners to leave a middle row.
void BM_ShadowLowIslandOpens(benchmark::State& state)
{
    std::vector<NotchShadow::Shape> frames;
    auto floating = [](double w, double h, double blur) {
        NotchShadow::Shape s;
        s.outline.addRoundedRect(QRectF(476, 8, w, h), 20, 20);
        s.floating = true;
        s.topRadius = s.bottomRadius = 20;
        s.blurRadius = blur;
        return s;
    };
    for (int step = 1; step <= 30; ++step)
        frames.push_back(floating(240, 35, 10.0 * step / 30));
    for (int step = 1; step <= 30; ++step)
        frames.push_back(floating(240 + 10.7 * step, 35 + 3.5 * step, 10));
    int blurs = 0;
    for (auto _ : state) {
        NotchShadow shadow;
        for (const NotchShadow::Shape& frame : frames)
            benchmark::DoNotOptimize(shadow.shadowOf(frame, false));
        benchmark::DoNotOptimize(shadow.shadowOf(frames.back(), true));
        blurs = shadow.blurCount();
    }
    state.counters["blurs"] = blurs;
}
BENCHMARK(BM_ShadowLowIslandOpens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
