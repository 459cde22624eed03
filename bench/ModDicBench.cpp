// A window translates all its controls when shown: the cost of one lookup in
// a dictionary of a few thousand entries, found and missing.
#include "core/UnitModDic.h"

#include <benchmark/benchmark.h>

namespace {

TModDic& BigDictionary()
{
    static TModDic dic;
    if (dic.Diccionario.isEmpty()) {
        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral("Str%1=Text number %1").arg(i);
        dic.SetEntries(lines, QStringLiteral("English"));
    }
    return dic;
}

void BM_TraFound(benchmark::State& state)
{
    TModDic& dic = BigDictionary();
    const QString key = QStringLiteral("Str2718");
    for (auto _ : state)
        benchmark::DoNotOptimize(dic.Tra(key, QStringLiteral("Texto")));
}
BENCHMARK(BM_TraFound);

void BM_TraMissingWithLineBreaks(benchmark::State& state)
{
    TModDic& dic = BigDictionary();
    const QString key = QStringLiteral("Una línea\r\ny otra\r\n ");
    for (auto _ : state)
        benchmark::DoNotOptimize(dic.Tra(key));
}
BENCHMARK(BM_TraMissingWithLineBreaks);

} // namespace

BENCHMARK_MAIN();
