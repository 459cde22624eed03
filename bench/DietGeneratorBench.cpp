// The automatic diet generator on a synthetic bank of 2,000 recipes, a diet of
// 7 days by 8 meal columns and the eight-row premise set with per-meal
// distribution rows for energy and protein:
// - candidate evaluations per second, the evaluation alone and within the
//   improvement loop (repetition test and portion draw included);
// - the score reached after 1, 2 and 5 seconds of generation, driven as the
//   diet window drives it (a bounded step, then a look at the score).
#include "diet/DietGenerator.h"
#include "diet/GeneratorBank.h"
#include "diet/NutrientMatrix.h"

#include "core/Identifiers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

constexpr int RecipeCount = 2000;
constexpr int Days = 7;
const std::vector<tComidaQ11> Comidas{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                                      cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11,        cCena_Q11};
constexpr int WorkPerStep = 2000;

struct Scenario
{
    GeneratorBank bank{RecipeCount, 2026};
    NutrientMatrix matrix;
    RecipeFacts facts;
    Exclusion::ExclusionCache exclusions;
    tArrayCCa cca;
    EvaluationOptions options;
    RepetitionSettings repetition{false, true};

    Scenario()
    {
        matrix.load(bank.vm->database());
        facts = RecipeFacts::load(*bank.vm);
        exclusions.HacerExclusiones(*bank.vm, Exclusion::ExclusionRequest{});
        cca = bank.premises(true, 2280, 2520);
        options.HayQueCalcularTotalesDias = true;
        options.FrmMain_EsModoDeportivo = true;
        for (int s = 0; s <= 4; ++s)
            options.ComidasEnUso[size_t(s)] = true;
    }

    TDieta_Q11 diet() const
    {
        std::vector<int> groups;
        for (size_t h = 0; h < Comidas.size(); ++h)
            groups.push_back(bank.bank.groupIds[qsizetype(h) % bank.bank.groupIds.size()]);
        return GeneratorBank::diet(Days, Comidas, groups);
    }
};

Scenario& scenario()
{
    static Scenario s;
    return s;
}

struct Run
{
    TDieta_Q11 dieta;
    RandomSource random;
    RepetitionRules rules;
    DietGenerator generator;

    explicit Run(quint64 seed)
        : dieta(scenario().diet()), random(seed), rules(scenario().facts, scenario().repetition),
          generator(DietGenerator::Inputs{dieta, scenario().cca, scenario().matrix, scenario().options,
                                          scenario().exclusions.tablas(), scenario().facts, rules, random},
                    DietGenerator::Run{})
    {
    }
};

// One cell recalculated per candidate, as the improvement does it.
void BM_CandidateEvaluation(benchmark::State& state)
{
    Scenario& s = scenario();
    Run run(1);
    while (run.generator.phase() == DietGenerator::Phase::Fill)
        run.generator.step(WorkPerStep);
    TDieta_Q11& d = run.dieta;
    const std::vector<int>& candidates = s.exclusions.tablas().recetasDeGrupo(d.Platos[3][2].Grupo);
    PremiseEvaluator eval;
    eval.Calcula(d, s.cca, s.matrix, s.options, tafTodo, 4, 3, 2);
    size_t k = 0;
    for (auto _ : state) {
        tPlato& p = d.Platos[3][2];
        p.Receta = candidates[k++ % candidates.size()];
        p.RN_Rec = s.matrix.rowOf(p.Receta) + 1;
        p.Gramos = 100 + int(k % 150);
        eval.Calcula(d, s.cca, s.matrix, s.options, tafCell, 4, 3, 2);
        benchmark::DoNotOptimize(eval.ErrorMax);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CandidateEvaluation);

// The improvement loop from a filled diet up to pass 140, where each cell
// gets its full 20 tries per visit: candidate evaluations per second of
// generation, repetition tests, portion draws and day evaluations included.
void BM_ImprovementLoop(benchmark::State& state)
{
    long long evaluations = 0, tries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run(2);
        while (run.generator.phase() == DietGenerator::Phase::Fill)
            run.generator.step(WorkPerStep);
        state.ResumeTiming();
        while (run.generator.pasada() < PasadaMaxima)
            run.generator.step(WorkPerStep);
        evaluations += run.generator.cuentas().evaluacionesCelda;
        tries += run.generator.cuentas().intentos;
    }
    state.SetItemsProcessed(evaluations);
    state.counters["evaluations/s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
    state.counters["tries/s"] = benchmark::Counter(double(tries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImprovementLoop)->Unit(benchmark::kMillisecond);

// One run of 5 seconds from an empty diet, driven as the window drives it: a
// bounded step, and every 100 ms a look at the whole diet's score, which ends
// the run above 99.95. The score is read at 1, 2 and 5 seconds (a run that
// ended keeps its last score).
void BM_ScoreAfterSeconds(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto lookEvery = std::chrono::milliseconds(100);
    const std::chrono::seconds marks[] = {std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(5)};
    for (auto _ : state) {
        Run run(3);
        DietGenerator& g = run.generator;
        const auto start = Clock::now();
        auto nextLook = start + lookEvery;
        double scores[3] = {0, 0, 0};
        size_t mark = 0;
        bool running = true;
        while (mark < std::size(marks)) {
            if (running)
                running = g.step(WorkPerStep);
            const auto now = Clock::now();
            if (running && now >= nextLook) {
                nextLook = now + lookEvery;
                running = !g.scoreIsEnough();
            }
            if (!running) {
                const double last = g.score();
                while (mark < std::size(marks))
                    scores[mark++] = last;
            } else if (now - start >= marks[mark]) {
                scores[mark++] = g.score();
            }
        }
        g.stop();
        state.counters["score_1s"] = scores[0];
        state.counters["score_2s"] = scores[1];
        state.counters["score_5s"] = scores[2];
        state.counters["evaluations"] = double(g.cuentas().evaluacionesCelda);
        state.counters["evaluations/s"] =
            double(g.cuentas().evaluacionesCelda) / std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["kept"] = double(g.cuentas().aceptados);
    }
}
BENCHMARK(BM_ScoreAfterSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
