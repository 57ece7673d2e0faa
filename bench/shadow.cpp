// The island's shadow: a blur of the whole outline (what the shadow would cost
// blurred at its size), a step of an opening island whose corners change at
// every step (a pattern of the corners is blurred), and a step of growth with
// the same corners (the kept pattern is stretched).
#include "BrimwellKit/NotchShadow.h"
#include "BrimwellKit/NotchShape.h"
#include "BrimwellKit/ViewTransition.h"

#include <QPainter>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
