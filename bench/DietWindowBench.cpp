// The diet window's engine work:
// - `CalculaYRepinta(0, all)` on a 31-day by 30-column diet with 30 premise
//   rows, without painting (every day on its own, then the whole diet);
// - the generator as the window runs it (GeneratorRun: slices of work, a look
//   at the score every 100 ms, the run ending above the stop score or after
//   5 s without a kept change) over 48 seeds on the standard scenario (2,000
//   recipes, 7 days by 8 columns, the eight-row premise set with per-meal
//   rows): the share of runs past the stop score within 1, 2 and 5 s, the
//   median score at each time, and how the others end.
#include "diet/DietWorkspace.h"
#include "diet/GeneratorBank.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/BankSchema.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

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

// The generator as the window runs it (slices of work, the score looked at
// every 100 ms, a run ending above the stop score or after 5 s without a
// kept change) over 48 seeds of the standard scenario, each given at most
// 10 s: the share of runs past the stop score within 1, 2 and 5 s, the
// median score at each mark, and how the other runs end.
void BM_GeneratorOver48Seeds(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds marks[] = {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                               std::chrono::milliseconds(5000)};
    constexpr int Seeds = 48;
    constexpr auto Limit = std::chrono::seconds(10);
    constexpr qint64 StallMs = 5000;
    TVM_Q11& vm = *bank().vm;
    for (auto _ : state) {
        int passed[3] = {0, 0, 0};
        std::vector<double> scores[3];
        int stalled = 0, unfinished = 0;
        std::vector<double> stallSeconds, stallScores, unfinishedScores;
        for (int seed = 1; seed <= Seeds; ++seed) {
            vm.Dieta = dietOf(7, Comidas8);
            vm.CCA = bank().premises(true, 2280, 2520);
            vm.HayQueCalcularTotalesDias = true;
            vm.FrmMain_EsModoDeportivo = true;
            DietCaches caches(vm);
            GeneratorRun run(vm, caches, DietSettings{}, GeneratorMode::Flex, 1, quint64(seed));
            const auto start = Clock::now();
            auto nextLook = start + std::chrono::milliseconds(100);
            double score = 0;
            enum { Running, Passed, Stalled, Unfinished } end = Running;
            Clock::duration endedAt = Clock::duration::max();
            size_t mark = 0;
            while (end == Running || mark < std::size(marks)) {
                if (end == Running)
                    run.stepFor(400, 25);
                const auto now = Clock::now();
                if (end == Running && now >= nextLook) {
                    nextLook = now + std::chrono::milliseconds(100);
                    score = run.score();
                    if (score > AciertoParaParar)
                        end = Passed;
                    else if (run.msSinCambios() >= StallMs)
                        end = Stalled;
                    else if (now - start >= Limit)
                        end = Unfinished;
                    if (end != Running)
                        endedAt = now - start;
                }
                while (mark < std::size(marks) && (end != Running || now - start >= marks[mark])) {
                    scores[mark].push_back(end != Running ? score : run.score());
                    passed[mark] += end == Passed && endedAt <= marks[mark] ? 1 : 0;
                    ++mark;
                }
            }
            if (end == Stalled) {
                ++stalled;
                stallSeconds.push_back(std::chrono::duration<double>(endedAt).count());
                stallScores.push_back(score);
            } else if (end == Unfinished) {
                ++unfinished;
                unfinishedScores.push_back(score);
            }
            run.stop();
        }
        state.counters["passed_1s_pct"] = 100.0 * passed[0] / Seeds;
        state.counters["passed_2s_pct"] = 100.0 * passed[1] / Seeds;
        state.counters["passed_5s_pct"] = 100.0 * passed[2] / Seeds;
        state.counters["median_1s"] = median(scores[0]);
        state.counters["median_2s"] = median(scores[1]);
        state.counters["median_5s"] = median(scores[2]);
        state.counters["stopped_no_improvement"] = stalled;
        state.counters["stopped_at_s_median"] = median(stallSeconds);
        state.counters["stopped_score_median"] = median(stallScores);
        state.counters["still_running_at_10s"] = unfinished;
        state.counters["still_running_score_median"] = median(unfinishedScores);
    }
}
BENCHMARK(BM_GeneratorOver48Seeds)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
