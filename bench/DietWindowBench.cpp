// The diet window's engine work:
// - `CalculaYRepinta(0, all)` on a 31-day by 30-column diet with 30 premise
//   rows, without painting (every day on its own, then the whole diet);
// - the generator as the window runs it (GeneratorRun: slices of work, a look
//   at the score every 100 ms, the run ending above the stop score or after
//   5 s without progress) over 48 seeds on the standard scenario (2,000
//   recipes, 7 days by 8 columns, the eight-row premise set with per-meal
//   rows), beside the plain descent as the anchor: how many seeds reach the
//   stop score and in how much CPU time, and the scores they end on.
#include "diet/DietWorkspace.h"
#include "diet/GeneratorBank.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietRecalculation.h"

#include "diet/BankSchema.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int RecipeCount = 2000;
const std::vector<tComidaQ11> Comidas8{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                                       cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11,        cCena_Q11};

GeneratorBank& bank()
{
    static GeneratorBank b{RecipeCount, 2026};
    return b;
}

TDieta_Q11 dietOf(int days, const std::vector<tComidaQ11>& comidas)
{
    std::vector<int> groups;
    for (size_t h = 0; h < comidas.size(); ++h)
        groups.push_back(bank().bank.groupIds[qsizetype(h) % bank().bank.groupIds.size()]);
    return GeneratorBank::diet(days, comidas, groups);
}

void BM_CalculaYRepinta31x30(benchmark::State& state)
{
    TVM_Q11& vm = *bank().vm;
    std::vector<tComidaQ11> comidas(30);
    for (int h = 0; h < 30; ++h)
        comidas[size_t(h)] = tComidaQ11(h % 6);
    vm.Dieta = dietOf(31, comidas);
    // Every cell filled with a recipe of the bank.
    const NutrientMatrix& matrix = vm.matrizNutrientes();
    int n = 0;
    for (auto& day : vm.Dieta.Platos)
        for (tPlato& p : day) {
            p.Receta = matrix.recipeId((n++ * 104729) % matrix.recipeCount());
            p.Gramos = 50 + n % 150;
        }
    // 30 rows: the premise set with its per-meal rows, and nutrient ranges.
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
    DietRecalculation recalculo(vm);
    for (auto _ : state) {
        recalculo.CalculaYRepinta(0, true, true, true, true);
        benchmark::DoNotOptimize(vm.UltErrorDia[0]);
    }
    state.counters["rows"] = double(vm.CCA.size());
}
BENCHMARK(BM_CalculaYRepinta31x30)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The generator as the window runs it (slices of work, the score looked at
// every 100 ms, a run ending above the stop score or after 5 s without
// progress) over 48 seeds of the standard scenario, each given at most 10 s.
// Argument 1: the generator as it is (leaving stalls); 0: the plain descent,
// the anchor. Reports how many seeds reach the stop score and within 1 and
// 2 s of CPU, how many stop on a stall, the median and worst final scores,
// the median and largest CPU time to the end, and how many seeds reached
// without ever leaving a stall (their diet is the plain descent's).
void BM_GeneratorOver48Seeds(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int Seeds = 48;
    constexpr auto Limit = std::chrono::seconds(10);
    constexpr qint64 StallMs = 5000;
    const bool escapes = state.range(0) != 0;
    TVM_Q11& vm = *bank().vm;
    for (auto _ : state) {
        int reached = 0, reached1 = 0, reached2 = 0, stalled = 0, unfinished = 0, plain = 0;
        std::vector<double> scores, cpu, wall;
        double worst = 100;
        for (int seed = 1; seed <= Seeds; ++seed) {
            vm.Dieta = dietOf(7, Comidas8);
            vm.CCA = bank().premises(true, 2280, 2520);
            vm.HayQueCalcularTotalesDias = true;
            vm.FrmMain_EsModoDeportivo = true;
            DietCaches caches(vm);
            GeneratorRun run(vm, caches, DietSettings{}, GeneratorMode::Flex, 1, quint64(seed));
            if (!escapes)
                run.generador().sinEscapes();
            const auto start = Clock::now();
            const double cpu0 = cpuSeconds();
            auto nextLook = start + std::chrono::milliseconds(100);
            double score = 0;
            enum { Running, Passed, Stalled, Unfinished } end = Running;
            while (end == Running) {
                run.stepFor(400, 25);
                const auto now = Clock::now();
                if (now < nextLook)
                    continue;
                nextLook = now + std::chrono::milliseconds(100);
                score = run.score();
                if (score > AciertoParaParar)
                    end = Passed;
                else if (run.msSinCambios() >= StallMs)
                    end = Stalled;
                else if (now - start >= Limit)
                    end = Unfinished;
            }
            const double spent = cpuSeconds() - cpu0;
            run.stop();
            if (end != Passed)
                score = run.score(); // the best diet the run kept
            scores.push_back(score);
            worst = std::min(worst, score);
            cpu.push_back(spent);
            wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            if (end == Passed) {
                ++reached;
                reached1 += spent <= 1 ? 1 : 0;
                reached2 += spent <= 2 ? 1 : 0;
                plain += run.generador().cuentas().escapes == 0 ? 1 : 0;
            }
            stalled += end == Stalled ? 1 : 0;
            unfinished += end == Unfinished ? 1 : 0;
        }
        state.counters["reached"] = reached;
        state.counters["reached_1s_cpu"] = reached1;
        state.counters["reached_2s_cpu"] = reached2;
        state.counters["reached_plain"] = plain;
        state.counters["stalled"] = stalled;
        state.counters["unfinished_10s"] = unfinished;
        state.counters["score_median"] = median(scores);
        state.counters["score_worst"] = worst;
        state.counters["cpu_s_median"] = median(cpu);
        state.counters["cpu_s_max"] = *std::max_element(cpu.begin(), cpu.end());
        state.counters["wall_s_median"] = median(wall);
    }
}
BENCHMARK(BM_GeneratorOver48Seeds)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
