// The number and date texts run for every cell of the diet grid, every chart
// label and every record written; these measure the formatter's cost.
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"

#include <benchmark/benchmark.h>

static void BM_FormatFloatGrouped(benchmark::State& state)
{
    const QString pattern = QStringLiteral("#,##0.##");
    double v = 1234.567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(pattern, v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatFloatGrouped);

static void BM_NumToTextGeneral(benchmark::State& state)
{
    double v = 61.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumToText(-2, false, v));
        v += 0.001;
    }
}
BENCHMARK(BM_NumToTextGeneral);

static void BM_FormatDateTime(benchmark::State& state)
{
    const QString pattern = QStringLiteral("dd/mm/yyyy hh:nn");
    TDateTime v = 45355.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(pattern, v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatDateTime);

static void BM_PipeField(benchmark::State& state)
{
    QString list;
    for (int i = 0; i < 200; ++i)
        list += QString::number(12000000 + i) + u'|';
    for (auto _ : state)
        benchmark::DoNotOptimize(PipeField(list, 150));
}
BENCHMARK(BM_PipeField);

BENCHMARK_MAIN();
