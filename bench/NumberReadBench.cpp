/*
 * Times ParseImporte on one amount with a thousands dot, decimal comma and euro sign.
 */
#include "core/NumberText.h"

#include <benchmark/benchmark.h>

static void BM_ParseImporte(benchmark::State& state)
{
    const QString text = QStringLiteral("1.234,56 €");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseImporte(text, 0));
}
BENCHMARK(BM_ParseImporte);

BENCHMARK_MAIN();
