// The diet window's structure commands on a 31-day by 30-row diet (the
// largest shape), each with the recalculation that follows it
// (`CalculaYRepinta(0, all)` with 30 premise rows, without painting), and a
// 7-day by 30-row block pasted over the whole diet through the clipboard
// text (encode, decode, tile). The week duplication runs on 24 days, the
// most a 30-row diet allows it.
#include "diet/DietClipboard.h"
#include "diet/DietStructure.h"
#include "diet/GeneratorBank.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietRecalculation.h"

#include "diet/BankSchema.h"

#include <benchmark/benchmark.h>

namespace {

GeneratorBank& bank()
{
    static GeneratorBank b{2000, 2026};
    return b;
}

// A full diet of days x rows and 30 premise rows on the module.
void prepare(int days, int rows)
{
    TVM_Q11& vm = *bank().vm;
    std::vector<tComidaQ11> comidas(size_t(rows), cDesayuno_Q11);
    std::vector<int> groups;
    for (int h = 0; h < rows; ++h) {
        comidas[size_t(h)] = tComidaQ11(h % 6);
        groups.push_back(bank().bank.groupIds[h % bank().bank.groupIds.size()]);
    }
    vm.Dieta = GeneratorBank::diet(days, comidas, groups);
    const NutrientMatrix& matrix = vm.matrizNutrientes();
    int n = 0;
    for (auto& day : vm.Dieta.Platos)
        for (tPlato& p : day) {
            p.Receta = matrix.recipeId((n++ * 104729) % matrix.recipeCount());
            p.Gramos = 50 + n % 150;
            p.Nota = n % 7 ? QString() : QStringLiteral("Sin sal, poco aceite");
        }
    vm.CCA = bank().premises(true);
    const QStringList& columns = BankSchema::nutrientColumns();
    for (int i = 0; vm.CCA.size() < 30; ++i) {
        tCcaRegQ11 r;
        r.Nut.Id = 100 + i;
        r.Nut.Campo = columns[10 + i];
        r.Min = 10;
        r.Max = 400;
        vm.CCA.push_back(r);
    }
}

void run(benchmark::State& state, int days, const std::function<void(TVM_Q11&)>& command, int rows = 30)
{
    prepare(days, rows);
    TVM_Q11& vm = *bank().vm;
    const TDieta_Q11 dieta = vm.Dieta;
    const tArrayCCa cca = vm.CCA;
    DietRecalculation recalculo(vm);
    for (auto _ : state) {
        state.PauseTiming();
        vm.Dieta = dieta;
        vm.CCA = cca;
        state.ResumeTiming();
        command(vm);
        recalculo.CalculaYRepinta(0, true, true, true, true);
        benchmark::DoNotOptimize(vm.UltErrorDia[0]);
    }
}

void BM_DuplicaDia(benchmark::State& s)
{
    // 30 rows allow 31 days: duplicate on 30.
    run(s, 30, [](TVM_Q11& vm) { DietStructure::DuplicaDia(vm.Dieta, vm.CCA, 10); });
}
void BM_EliminarDia(benchmark::State& s)
{
    run(s, 31, [](TVM_Q11& vm) { DietStructure::EliminarDia(vm.Dieta, vm.CCA, 10); });
}
void BM_DuplicaComida(benchmark::State& s)
{
    // 31 days allow 30 rows: the thirtieth is added to 29.
    run(s, 31, [](TVM_Q11& vm) { DietStructure::DuplicaComida(vm.Dieta, vm.CCA, 10); }, 29);
}
void BM_EliminarComida(benchmark::State& s)
{
    run(s, 31, [](TVM_Q11& vm) { DietStructure::EliminarComida(vm.Dieta, vm.CCA, 10); });
}
void BM_DuplicarSemana(benchmark::State& s)
{
    run(s, 24, [](TVM_Q11& vm) { DietStructure::DuplicarSemana(vm.Dieta, vm.CCA); });
}
void BM_EliminarSemana(benchmark::State& s)
{
    run(s, 31, [](TVM_Q11& vm) { DietStructure::EliminarSemana(vm.Dieta, vm.CCA); });
}
void BM_DiaLibre(benchmark::State& s)
{
    run(s, 31, [](TVM_Q11& vm) { DietStructure::DiaLibre(vm.Dieta, 10); });
}
void BM_Pegar7x30Sobre31x30(benchmark::State& s)
{
    const QString marca = DietClipboard::NuevaMarca();
    run(s, 31, [&](TVM_Q11& vm) {
        TDieta_Q11& d = vm.Dieta;
        const QString texto = DietClipboard::Codificar(marca, DietClipboard::Extraer(d, {0, 0}, {6, 29}));
        const auto bloque = DietClipboard::Decodificar(texto, marca);
        for (auto& day : d.Platos)
            for (tPlato& p : day)
                p.Selected = true;
        DietClipboard::Pegar(d, *bloque, {0, 0}, {30, 29}, false);
    });
}

} // namespace

BENCHMARK(BM_DuplicaDia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminarDia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicaComida)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminarComida)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicarSemana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminarSemana)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiaLibre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pegar7x30Sobre31x30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
