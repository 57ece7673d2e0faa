// The island's shadow: a blur of the outline at the size it settles at, and a
// step of its growth, where the kept blur is stretched instead.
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
