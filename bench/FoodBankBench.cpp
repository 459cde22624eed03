// Opening a food bank of 10,000 recipes and reading one recipe's nutrient row
// by key.
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitVelmora_Q11.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int RecipeCount = 10000;

// One bank file for the whole run, made once.
const QString& benchBank()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("Bench.VM11B"));
        TVM_Q11 vm(QStringLiteral("Maker"), dir.path());
        vm.OpenBDA(p, true);
        writeSyntheticBank(vm, makeSyntheticBank(syntheticSpec(RecipeCount)));
        return p;
    }();
    return path;
}

void BM_OpenBank10000Recipes(benchmark::State& state)
{
    const QString path = benchBank();
    TVM_Q11 vm(QStringLiteral("Bench"), QDir::tempPath());
    for (auto _ : state) {
        vm.OpenBDA(path, false);
        benchmark::DoNotOptimize(vm.Modificado);
        vm.CloseBDA();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenBank10000Recipes)->Unit(benchmark::kMillisecond);

void BM_ReadRecipeNutrientRowByKey(benchmark::State& state)
{
    TVM_Q11 vm(QStringLiteral("Bench"), QDir::tempPath());
    vm.OpenBDA(benchBank(), false);
    int i = 0;
    for (auto _ : state) {
        const QList<QVariant> row = vm.GetRow(BankSchema::TagRec, SyntheticIds::Recipe + (i++ * 7919) % RecipeCount);
        benchmark::DoNotOptimize(row.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRecipeNutrientRowByKey);

} // namespace

BENCHMARK_MAIN();
