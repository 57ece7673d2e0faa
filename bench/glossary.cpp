// The glossary's cost at a session start, for stored glossaries far beyond
// the caps (80 lines, 4,000 characters): reading the settings file, then
// merging the stored text with a meeting's terms. Argument: the stored
// glossary in MiB; its lines are short and mostly repeated, as a pasted log is.
//
// BM_MergeGlossary measures the merge alone on the full text (as the editor
// hands it over before the cut); BM_LoadAndMerge the settings file read (with
// its cut of far-oversize values) followed by the merge.
#include "platform/SettingsStore.h"
#include "session/MeetingContextTerms.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QString glossaryOf(qsizetype mebibytes)
{
    const QString lines = QStringLiteral("Kubernetes\nkubernetes\nＡＣＭＥ Corp\nJane  Doe\nerror: connection reset\n");
    const qsizetype units = mebibytes << 20;
    QString text;
    text.reserve(units + lines.size());
    for (int i = 0; text.size() < units; ++i)
        text += lines + QString::number(i % 1000) + QLatin1Char('\n');
    return text;
}

MeetingContext meeting()
{
    MeetingContext m;
    m.title = QStringLiteral("Q3 planning");
    m.attendeeNames = {QStringLiteral("Li Wei"), QStringLiteral("Ana Souza")};
    return m;
}

void BM_MergeGlossary(benchmark::State& state)
{
    const QString glossary = glossaryOf(state.range(0));
    const MeetingContext context = meeting();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeetingContextTerms::mergedGlossary(glossary, context, 80, 4000));
}
BENCHMARK(BM_MergeGlossary)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_LoadAndMerge(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("glossary"), glossaryOf(state.range(0))}})
                       .toJson(QJsonDocument::Compact));
    }
    const MeetingContext context = meeting();
    for (auto _ : state) {
        SettingsStore store(path);
        benchmark::DoNotOptimize(MeetingContextTerms::mergedGlossary(
            store.string(QStringLiteral("glossary")).value_or(QString()), context, 80, 4000));
    }
}
BENCHMARK(BM_LoadAndMerge)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
