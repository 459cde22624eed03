// Premise evaluation on synthetic banks of 2,000 and 10,000 recipes: one tried
// cell of a 7-day by 8-column diet, and a whole 31-day by 30-column diet, both
// with 30 premise rows of every kind.
#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"
#include "diet/PremiseRows.h"
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitVelmora_Q11.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// One bank file and its matrix per size, made once for the whole run.
const NutrientMatrix& benchMatrix(int recipes)
{
    // Static like the map, so the bank files stay on disk until the program ends.
    static QTemporaryDir dir;
    static std::map<int, std::unique_ptr<NutrientMatrix>> matrices;
    // A reference to the map's own slot: null the first time a size is asked for, and filled in
    // place below.
    auto& m = matrices[recipes];
    // The library may enter a benchmark several times while it settles the number of iterations;
    // the bank is still written only once per size.
    if (!m) {
        TVM_Q11 vm(QStringLiteral("Bench%1").arg(recipes), dir.path());
        vm.OpenBDA(QDir(dir.path()).filePath(QStringLiteral("Bench%1.VM11B").arg(recipes)), true);
        writeSyntheticBank(vm, makeSyntheticBank(syntheticSpec(recipes)));
        m = std::make_unique<NutrientMatrix>();
        // The matrix goes on being used after vm is destroyed at the end of this block.
        m->load(vm.database());
    }
    return *m;
}

tCcaRegQ11 row(int id, const QString& campo, double min, double max)
{
    tCcaRegQ11 r;
    r.Nut.Id = id;
    r.Nut.Campo = campo;
    r.Min = min;
    r.Max = max;
    return r;
}

// 30 rows: the macro and fat percentages, 19 nutrient ranges, 3 per-meal and
// 2 per-day distributions.
tArrayCCa benchRows(int days)
{
    tArrayCCa rows{row(1, "kcalorias", 1800, 2400), row(2, "Protidos", 15, 20), row(3, "Glucidos", 50, 60),
                   row(4, "Lipidos", 25, 35),       row(7, "GrasasSatur", 0, 10), row(8, "GrasasPoliInSatur", 10, 0),
                   row(9, "GrasasMonoInSatur", 15, 999999)};
    const QStringList& columns = BankSchema::nutrientColumns();
    // Takes columns 10 to 27 of the bank's nutrient list, which must therefore have at least 28,
    // under ids 100 to 117.
    for (int i = 0; i < 18; ++i)
        rows.push_back(row(100 + i, columns[10 + i], 10, 400));
    tCcaRegQ11 share = row(130, "Fibra", 10, 40);
    // Unlike the ranges above, this one is tied to a single meal through Hora.
    share.Hora = cAlmuerzo_Q11;
    rows.push_back(share);
    for (int id : {1, 2, 3}) {
        // The id also picks the column: id 1 takes columns[0], and so on.
        tCcaRegQ11 meal = row(id, columns[id - 1], 0, 0);
        meal.SetTipo(tcRepartoComidas_Q11);
        // One share for each of the five meals, adding up to 100.
        meal.RepCom = {20, 10, 35, 10, 25};
        rows.push_back(meal);
    }
    for (int id : {1, 4}) {
        tCcaRegQ11 perDay = row(id, id == 1 ? "kcalorias" : "Lipidos", 0, 0);
        perDay.SetTipo(tcRepartoDias_Q11);
        // Stops at whichever is smaller, the diet's days or the size of the RepDia table, so a
        // long diet cannot write past its end.
        for (int d = 0; d < days && d < DistributionDayCount; ++d)
            perDay.RepDia[size_t(d)] = id == 1 ? 2000 : 70;
        rows.push_back(perDay);
    }
    return rows;
}

TDieta_Q11 benchDiet(const NutrientMatrix& matrix, int days, int columns)
{
    TDieta_Q11 d;
    // Integer division spreads the columns over meals 0 to 4 in order. Eight columns give 0, 0, 1,
    // 1, 2, 3, 3, 4; thirty give six to each meal.
    for (int c = 0; c < columns; ++c)
        d.Comidas.push_back(tComidaQ11(c * 5 / columns)); // several columns per meal
    d.Platos.assign(size_t(days), std::vector<tPlato>(size_t(columns)));
    int n = 0;
    for (auto& day : d.Platos)
        for (tPlato& p : day) {
            // Steps through the bank by a large prime, so neighbouring cells get recipes far
            // apart: with 2,000 recipes the first indexes are 0, 1919 and 1838. The largest diet
            // has 930 cells, so no recipe repeats in it.
            p.Receta = matrix.recipeId((n++ * 7919) % matrix.recipeCount());
            // n has already moved on, so the first cell gets 51 grams; the amounts stay between 50
            // and 249.
            p.Gramos = 50 + n % 200;
        }
    // Per-meal macro targets on the first column of every meal.
    for (auto& day : d.Platos)
        for (int c = 0; c < columns; ++c)
            if (c == 0 || d.Comidas[size_t(c)] != d.Comidas[size_t(c - 1)]) {
                // Reached only where a meal begins: with eight columns, at 0, 2, 4, 5 and 7.
                day[size_t(c)].PremisasPlato[0].Objetivo = 500;
                day[size_t(c)].PremisasPlato[1].Objetivo = 25;
            }
    // Has to follow the loop that sets Receta, because it works from the recipes chosen there.
    refreshRecipeRows(d, matrix);
    return d;
}

EvaluationOptions benchOptions()
{
    EvaluationOptions o;
    o.HayQueCalcularTotalesDias = true;
    o.FrmMain_EsModoDeportivo = true;
    for (int s = 0; s < 5; ++s)
        o.ComidasEnUso[size_t(s)] = true;
    return o;
}

// The generator's inner step: a candidate recipe put into a cell and evaluated
// against the base of the rest of its day.
void BM_TriedCell7x8(benchmark::State& state)
{
    const NutrientMatrix& matrix = benchMatrix(int(state.range(0)));
    TDieta_Q11 d = benchDiet(matrix, 7, 8);
    const tArrayCCa rows = benchRows(7);
    const EvaluationOptions options = benchOptions();
    PremiseEvaluator e;
    const int day = 3, col = 2;
    // A full evaluation first, untimed: the tafCell calls in the loop reuse this evaluator and
    // build on what it worked out for the rest of the day.
    e.Calcula(d, rows, matrix, options, tafTodo, day + 1, day, col);
    int n = 0;
    for (auto _ : state) {
        tPlato& p = d.Platos[day][col];
        p.Receta = matrix.recipeId((n++ * 104729) % matrix.recipeCount());
        // Cleared because Receta has just changed without a call to refreshRecipeRows, so the old
        // row no longer belongs to it.
        p.RN_Rec = 0;
        e.Calcula(d, rows, matrix, options, tafCell, day + 1, day, col);
        benchmark::DoNotOptimize(e.ErrorMax);
    }
    // One item is one tried recipe, so the report also gives candidates per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriedCell7x8)->Arg(2000)->Arg(10000);

void BM_WholeDiet31x30(benchmark::State& state)
{
    const NutrientMatrix& matrix = benchMatrix(int(state.range(0)));
    const TDieta_Q11 d = benchDiet(matrix, 31, 30);
    const tArrayCCa rows = benchRows(31);
    const EvaluationOptions options = benchOptions();
    PremiseEvaluator e;
    for (auto _ : state) {
        // Nothing changes between passes, and tafTodo has the whole diet worked out again each
        // time; no day or column is singled out.
        e.Calcula(d, rows, matrix, options, tafTodo, 0);
        benchmark::DoNotOptimize(e.ErrorMax);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeDiet31x30)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadMatrix(benchmark::State& state)
{
    static QTemporaryDir dir;
    const int recipes = int(state.range(0));
    TVM_Q11 vm(QStringLiteral("Load%1").arg(recipes), dir.path());
    vm.OpenBDA(QDir(dir.path()).filePath(QStringLiteral("Load%1.VM11B").arg(recipes)), true);
    writeSyntheticBank(vm, makeSyntheticBank(syntheticSpec(recipes)));
    // Lives outside the loop, so every pass after the first loads over a matrix that is already
    // filled.
    NutrientMatrix m;
    for (auto _ : state) {
        m.load(vm.database());
        benchmark::DoNotOptimize(m.recipeCount());
    }
}
BENCHMARK(BM_LoadMatrix)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
