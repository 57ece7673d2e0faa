// One caption line drawn as it repaints with every word: the newest line at
// full strength and an older one faded, on a translucent surface.
#include "surfaces/feed/CaptionTextLine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_CaptionLinePaint(benchmark::State& state)
{
    CaptionRowModel::Line line;
    line.text = QStringLiteral("今天的会议讨论了下个季度的预算和新办公室的开放计划");
    line.fontSize = 22;
    line.lineHeight = 30;
    line.opacity = double(state.range(0)) / 100;
    line.lineLimit = 2;
    QFont font;
    font.setPixelSize(22);
    CaptionTextLine widget(line, font);
    widget.resize(600, 60);
    QImage target(600, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_CaptionLinePaint)->Arg(100)->Arg(65)->Unit(benchmark::kMicrosecond);

// A word more, as the pending line gets while the speaker talks: the line
// takes the new text (fitting it to its limit), then repaints. Arg: the line
// limit (1: the island's single line elided at the head).
void BM_CaptionLineNewWord(benchmark::State& state)
{
    const QStringList words = QStringLiteral("the meeting today went over the budget for the next quarter and the plans "
                                             "for opening the new office before the summer")
                                  .split(u' ');
    CaptionRowModel::Line line;
    line.fontSize = 22;
    line.lineHeight = 30;
    line.lineLimit = int(state.range(0));
    line.elide = Qt::ElideLeft;
    QFont font;
    font.setPixelSize(22);
    CaptionTextLine widget(line, font);
    widget.resize(600, 60);
    QImage target(600, 60, QImage::Format_ARGB32_Premultiplied);
    qsizetype count = 0;
    for (auto _ : state) {
        count = count % words.size() + 1;
        line.text = words.first(count).join(u' ');
        widget.setLine(line, font);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_CaptionLineNewWord)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
