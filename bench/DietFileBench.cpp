// Saving and loading a diet file of 42 days by 8 meals whose cells name 2,000
// recipes of a 10,000-recipe bank: the key lines plus the copies of the bank
// rows the diet uses.
#include "diet/DietFile.h"
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitVelmora_Q11.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int RecipeCount = 10000;
constexpr int Days = 42;
constexpr int Meals = 8;

struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<TVM_Q11> vm;
    std::unique_ptr<DietFileContext> ctx;
    DietDocument doc;

    Bench()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Bancos"));
        QDir(dir.path()).mkpath(QStringLiteral("DietasCarpeta"));
        const QString bank = QDir(dir.path()).filePath(QStringLiteral("Bancos/Bench.VM11B"));
        const SyntheticBank rows = makeSyntheticBank(syntheticSpec(RecipeCount));
        {
            TVM_Q11 maker(QStringLiteral("Maker"), dir.path());
            maker.OpenBDA(bank, true);
            writeSyntheticBank(maker, rows);
            maker.CloseBDA();
        }
        vm = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), dir.path());
        ctx = std::make_unique<DietFileContext>(*vm, dir.path());
        ctx->connectBank(bank);
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
        TDieta_Q11& d = vm->Dieta;
        d.Comidas.assign(Meals, cAlmuerzo_Q11);
        d.Platos.assign(Days, std::vector<tPlato>(Meals));
        int n = 0;
        for (auto& day : d.Platos)
            for (tPlato& p : day) {
                p.Grupo = rows.groupIds[n % rows.groupIds.size()];
                p.Receta = rows.recipeIds[(n * 37) % 2000];
                p.Gramos = 150;
                ++n;
            }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_SaveDiet42x8(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state)
        CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Bench.VM11D"), cgGuardar);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveDiet42x8)->Unit(benchmark::kMillisecond);

void BM_LoadDiet42x8(benchmark::State& state)
{
    Bench& b = bench();
    CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Load.VM11D"), cgGuardar);
    for (auto _ : state)
        CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Load.VM11D"), cgCargar);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDiet42x8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
