/*
 * Drives the automatic diet generator over synthetic banks and checks the diets it leaves, from
 * the first fill of empty cells to the improvement passes and the escapes from stalls. The
 * generator changes the caller's diet in place, so a test builds a diet, often copies it, runs the
 * generator in small steps and compares the two. Bank, matrix, recipe facts and exclusions are
 * built once and shared, while premises, options, rules and random source belong to one test.
 * Results are checked against fresh rules and evaluators, not only against the generator's own
 * figures. The stall tests use a larger bank and go through GeneratorRun, which works on the diet
 * and premises held in the TVM_Q11.
 */
#include "diet/DietGenerator.h"

#include "diet/DietWorkspace.h"

#include "diet/GeneratorBank.h"
#include "diet/NutrientMatrix.h"

#include "core/Identifiers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Five columns over four meals: cAlmuerzo_Q11 stands twice, so two columns belong to one meal.
const std::vector<tComidaQ11> Comidas{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};

// One bank for every test of the file: building it is the slow part.
class GeneratorTest : public ::testing::Test
{
protected:
    struct Shared
    {
        GeneratorBank bank{160, 11};
        NutrientMatrix matrix;
        RecipeFacts facts;
        Exclusion::ExclusionCache exclusions;
        Shared()
        {
            matrix.load(bank.vm->database());
            facts = RecipeFacts::load(*bank.vm);
            // The word type left out is WordType + 2, while GeneratorBank gives its spacings to
            // WordType and WordType + 1, so this exclusion does not name either spaced type.
            Exclusion::ExclusionRequest request;
            // A family and a word type out, so that exclusions matter.
            request.tokens = QStringLiteral(".F%1.P%2.").arg(SyntheticIds::Family).arg(SyntheticIds::WordType + 2);
            exclusions.HacerExclusiones(*bank.vm, request);
        }
    };
    // Built on the first call and kept until the process ends. A test that needs other tables or
    // facts must change a copy, as the scarce-group test does, or its changes would reach the
    // tests that run after it.
    static Shared& shared()
    {
        static Shared s;
        return s;
    }

    void SetUp() override
    {
        // A new set for each test, so a test may replace cca without touching the others.
        cca = shared().bank.premises(true);
        options.HayQueCalcularTotalesDias = true;
        options.FrmMain_EsModoDeportivo = true;
        for (int s = 0; s <= 4; ++s)
            options.ComidasEnUso[size_t(s)] = true;
    }

    const QList<int>& groups() const { return shared().bank.bank.groupIds; }
    const Exclusion::ExclusionTables& tables() const { return shared().exclusions.tablas(); }

    // Needs at least four groups in the bank. The first and last columns share a group, so the
    // same recipes compete for two cells of one day.
    TDieta_Q11 diet(int days = 7) const
    {
        return GeneratorBank::diet(days, Comidas, {groups()[0], groups()[1], groups()[2], groups()[3], groups()[0]});
    }

    // A generator over the diet; the rules and the random source live in the test.
    DietGenerator& start(TDieta_Q11& dieta, quint64 seed, DietGenerator::Run run = {})
    {
        // Reseeding here makes a run independent of the numbers drawn by earlier runs of the same
        // test.
        random.seed(seed);
        // The rules are rebuilt from the current repetition settings, so a test must change those
        // before calling start().
        rules.emplace(shared().facts, repetition);
        generator.emplace(DietGenerator::Inputs{dieta, cca, shared().matrix, options, tables(), shared().facts, *rules,
                                                random},
                          run);
        // The generator lives in the optional, and the next start() destroys it. A run must be
        // finished with before another one starts, even on a different diet.
        return *generator;
    }

    // Stops early once step() returns false, so the number of steps is an upper bound.
    static void runSteps(DietGenerator& g, int steps, int work = 50)
    {
        for (int i = 0; i < steps && g.step(work); ++i) {
        }
    }

    // One unit of work at a time, so the loop sees the change of phase at once instead of running
    // on into the improvement passes.
    static void fill(DietGenerator& g)
    {
        while (g.phase() == DietGenerator::Phase::Fill)
            g.step(1);
    }

    // Every cell the run filled holds an admissible recipe of its group, that
    // is no repetition, with a portion within its limits.
    void expectRulesKept(const TDieta_Q11& d, const TDieta_Q11& before, const char* what)
    {
        // A separate set of rules with the same facts and settings judges the finished diet,
        // independently of the one the generator used.
        const RepetitionRules check(shared().facts, repetition);
        for (int i = 0; i < d.GetNumDias(); ++i) {
            for (int j = 0; j < d.GetNumPlatos(); ++j) {
                const tPlato& p = d.Platos[size_t(i)][size_t(j)];
                // A cell still holding its earlier recipe is skipped even if its grams changed,
                // since that recipe was not chosen by the run.
                if (p.Receta == 0 || p.Bloqueado != 0 || p.Receta == before.Platos[size_t(i)][size_t(j)].Receta)
                    continue;
                // The binary search relies on the group's recipe list being in ascending order.
                const std::vector<int>& admitted = tables().recetasDeGrupo(p.Grupo);
                EXPECT_TRUE(std::binary_search(admitted.begin(), admitted.end(), p.Receta)) << what << " " << i << "/" << j;
                EXPECT_FALSE(tables().recetaExcluida(p.Receta)) << what;
                EXPECT_FALSE(check.PlatoRepetido(d, i, j, p.Receta)) << what << " " << i << "/" << j;
                const RecipeFact& f = shared().facts.at(shared().facts.indexOf(p.Receta));
                EXPECT_GE(p.Gramos, f.grMin) << what;
                // The upper limit is exclusive, except that equal limits still admit one value:
                // with both at 100 the bound becomes 101, so exactly 100 g passes.
                EXPECT_LT(p.Gramos, std::max(f.grMax, f.grMin + 1)) << what;
            }
        }
    }

    tArrayCCa cca;
    EvaluationOptions options;
    RepetitionSettings repetition{false, true};
    // The seed 1 counts only for tests that build a DietGenerator directly; start() replaces it.
    RandomSource random{1};
    std::optional<RepetitionRules> rules;
    // Declared last so that it is destroyed first, before the premises, options, rules and random
    // source it was given.
    std::optional<DietGenerator> generator;
};

// dia counts from 1, unlike the indexes of Platos: day 3 is Platos[2].
DietGenerator::Run runOf(GeneratorMode modo, int dia = 1, bool fitness = false)
{
    DietGenerator::Run run;
    run.modo = modo;
    run.DiaTotales = dia;
    run.fitness = fitness;
    return run;
}

// Compares recipes and grams only, not groups, locks or selection. The shape is taken from a, so b
// must have at least as many days and columns.
bool sameCells(const TDieta_Q11& a, const TDieta_Q11& b)
{
    for (size_t i = 0; i < a.Platos.size(); ++i)
        for (size_t j = 0; j < a.Platos[i].size(); ++j)
            if (a.Platos[i][j].Receta != b.Platos[i][j].Receta || a.Platos[i][j].Gramos != b.Platos[i][j].Gramos)
                return false;
    return true;
}

} // namespace

TEST_F(GeneratorTest, FillLeavesNoParticipatingCellEmptyAndLeavesTheOthersAlone)
{
    TDieta_Q11 d = diet();
    d.Platos[2][1].Grupo = 0;                 // no group: does not take part
    d.Platos[3][2].Bloqueado = 1;             // locked and empty
    d.Platos[4][0].Receta = tables().recetasDeGrupo(groups()[0]).front(); // already filled
    d.Platos[4][0].Gramos = 77;
    const TDieta_Q11 before = d;
    DietGenerator& g = start(d, 5);
    EXPECT_EQ(g.gruposSinRecetas(), QString());
    fill(g);
    EXPECT_EQ(g.phase(), DietGenerator::Phase::Improve);
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 5; ++j) {
            const tPlato& p = d.Platos[size_t(i)][size_t(j)];
            // The locked empty cell and the one without a group are left out here; the cell filled
            // beforehand still counts and must keep a recipe.
            if (p.Grupo > 0 && p.Bloqueado == 0) {
                EXPECT_NE(p.Receta, 0) << i << "/" << j;
            }
        }
    }
    EXPECT_EQ(d.Platos[2][1].Receta, 0);
    EXPECT_EQ(d.Platos[3][2].Receta, 0);
    EXPECT_EQ(d.Platos[4][0].Gramos, 77);
    expectRulesKept(d, before, "fill");
}

TEST_F(GeneratorTest, FillEmptiesACellWhenEveryCandidateIsRefusedAndNamesGroupsWithoutRecipes)
{
    // A group whose only admissible recipe repeats within 3 days, and a group
    // with no admissible recipe at all.
    const int scarceGroup = 9001, emptyGroup = 9002;
    const int recipe = tables().recetasDeGrupo(groups()[1]).front();
    // The tables and facts are copied, because the shared ones serve the other tests.
    Exclusion::ExclusionTables custom = tables();
    custom.RecGruMEM[scarceGroup] = {recipe};
    RecipeFacts facts = shared().facts;
    RecipeFact f = facts.at(facts.indexOf(recipe));
    f.repeticion = 3;
    f.idIngrediente = 42;
    facts.addRecipe(f);
    facts.addGroup(emptyGroup, QStringLiteral("Postres"));
    // Called after the last addition and before the rules and the generator take the facts.
    facts.finish();

    TDieta_Q11 d = GeneratorBank::diet(3, {cAlmuerzo_Q11, cCena_Q11}, {scarceGroup, emptyGroup});
    // Grams without a recipe: this cell has something to clear when its only candidate is refused.
    d.Platos[1][0].Gramos = 50;
    const RepetitionRules r(facts, repetition);
    DietGenerator g(DietGenerator::Inputs{d, cca, shared().matrix, options, custom, facts, r, random}, {});
    EXPECT_EQ(g.gruposSinRecetas(), QStringLiteral("Postres"));
    int emptied = 0;
    // Counts the fill changes that end in an empty cell. Day 0 takes the recipe, so days 1 and 2
    // are refused it; only day 1 had grams to lose, and day 2 is already empty and reports no
    // change.
    g.alCambiar = [&](const DietGenerator::Cambio& c) { emptied += c.relleno && d.Platos[size_t(c.dia)][size_t(c.columna)].Receta == 0; };
    fill(g);
    EXPECT_EQ(d.Platos[0][0].Receta, recipe);
    EXPECT_EQ(d.Platos[1][0].Receta, 0);
    EXPECT_EQ(d.Platos[1][0].Gramos, 0);
    EXPECT_EQ(d.Platos[2][0].Receta, 0);
    EXPECT_EQ(emptied, 1) << "only the cell that had grams changed";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.Platos[size_t(i)][1].Receta, 0);

    // A fitness run does not refuse repetitions in the fill.
    TDieta_Q11 fit = GeneratorBank::diet(3, {cAlmuerzo_Q11}, {scarceGroup});
    DietGenerator gf(DietGenerator::Inputs{fit, cca, shared().matrix, options, custom, facts, r, random},
                     runOf(GeneratorMode::Flex, 1, true));
    fill(gf);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fit.Platos[size_t(i)][0].Receta, recipe);
}

TEST_F(GeneratorTest, KeptCandidatesStrictlyLowerTheDayErrorAndLockedCellsNeverChange)
{
    TDieta_Q11 d = diet();
    // One locked cell with a recipe and, below, one locked and empty: the run must neither alter
    // the first nor fill the second.
    d.Platos[1][2].Receta = tables().recetasDeGrupo(groups()[2]).back();
    d.Platos[1][2].Gramos = 123;
    d.Platos[1][2].Bloqueado = 1;
    d.Platos[5][4].Bloqueado = 1;
    DietGenerator& g = start(d, 9);
    int kept = 0;
    g.alCambiar = [&](const DietGenerator::Cambio& c) {
        // Filling a cell or shaking the diet may raise the error, so only the candidates kept by
        // the descent are held to a strict fall.
        if (c.relleno || c.agitada)
            return;
        ++kept;
        EXPECT_LT(c.despues, c.antes);
        // A fresh evaluation of the day agrees with what the run kept.
        PremiseEvaluator fresh;
        EvaluationOptions o = options;
        o.ToleranciaDesvio = 10;
        // The day number counts from 1 and the cell's indexes from 0, hence c.dia + 1 beside
        // c.dia.
        fresh.Calcula(d, cca, shared().matrix, o, tafTodo, c.dia + 1, c.dia, c.columna);
        EXPECT_NEAR(fresh.ErrorMax, c.despues, 1e-9);
        // The changed cell is the only one selected.
        int selected = 0;
        for (const auto& day : d.Platos)
            for (const tPlato& p : day)
                selected += p.Selected;
        EXPECT_EQ(selected, 1);
        EXPECT_TRUE(d.Platos[size_t(c.dia)][size_t(c.columna)].Selected);
    };
    runSteps(g, 400);
    EXPECT_GT(kept, 0);
    // More cells evaluated than candidates accepted shows that some evaluations did not lead to a
    // change.
    EXPECT_GT(g.cuentas().evaluacionesCelda, g.cuentas().aceptados);
    EXPECT_EQ(d.Platos[1][2].Receta, tables().recetasDeGrupo(groups()[2]).back());
    EXPECT_EQ(d.Platos[1][2].Gramos, 123);
    EXPECT_EQ(d.Platos[5][4].Receta, 0);
    EXPECT_EQ(d.Platos[5][4].Gramos, 0);
}

TEST_F(GeneratorTest, TheSameSeedGivesTheSameDiet)
{
    TDieta_Q11 a = diet(), b = diet(), c = diet();
    // Each run ends before the next start(), since all three use the same random source and the
    // same optional generator.
    runSteps(start(a, 1234), 300);
    runSteps(start(b, 1234), 300);
    runSteps(start(c, 4321), 300);
    EXPECT_TRUE(sameCells(a, b));
    EXPECT_FALSE(sameCells(a, c));
}

TEST_F(GeneratorTest, StoppingMidRunLeavesAWholeConsistentDiet)
{
    TDieta_Q11 d = diet();
    const TDieta_Q11 before = d;
    DietGenerator& g = start(d, 77);
    // Small, uneven slices end the run at an arbitrary point, not at the end of a pass chosen by
    // the test.
    runSteps(g, 37, 7);
    g.stop();
    EXPECT_EQ(g.phase(), DietGenerator::Phase::Done);
    EXPECT_FALSE(g.step(1000));
    expectRulesKept(d, before, "stopped");
    PremiseEvaluator fresh;
    EvaluationOptions o = options;
    o.ToleranciaDesvio = 10;
    // With 0 in place of a day number the result is compared for the whole diet, through
    // UltErrorMax, where the kept-candidate test evaluates a single day.
    fresh.Calcula(d, cca, shared().matrix, o, tafTodo, 0);
    EXPECT_DOUBLE_EQ(g.UltErrorMax(), fresh.UltErrorMax);
    EXPECT_NEAR(g.score(), Acierto(fresh.UltErrorMax), 1e-9);
}

TEST_F(GeneratorTest, ExclusionsAndRepetitionRulesHoldInEveryCellOfSeededRuns)
{
    for (quint64 seed : {1u, 2u, 3u, 4u, 5u}) {
        TDieta_Q11 d = diet();
        const TDieta_Q11 before = d;
        runSteps(start(d, seed), 250);
        expectRulesKept(d, before, "flex");
    }
    // Set before start(), so both the generator's rules and those of expectRulesKept() compare by
    // name. The longer diet of 14 days gives repetitions more room to appear.
    repetition.BtnChkRepeticionesPorNombre = true;
    TDieta_Q11 d = diet(14);
    const TDieta_Q11 before = d;
    runSteps(start(d, 6), 250);
    expectRulesKept(d, before, "by name");
}

TEST_F(GeneratorTest, TriesScheduleGrowsWithThePassesUpTo140DivDays)
{
    cca = shared().bank.premises(false, 1, 2); // energy that no diet meets: the error never reaches 0
    TDieta_Q11 week = diet(7);
    DietGenerator& g = start(week, 3);
    fill(g);
    // Passes 1 to 6 of a 7-day diet make no tries.
    while (g.pasada() < 7)
        g.step(1);
    // The counts asserted here fit the pass number divided by the days, rounded down: pass 6 of 7
    // days gives 0 tries and pass 7 gives 1 for each cell.
    EXPECT_EQ(g.cuentas().intentos, 0);
    g.step(1); // the day's start
    const long long before = g.cuentas().intentos;
    g.step(1); // one cell
    EXPECT_EQ(g.cuentas().intentos - before, 1);

    TDieta_Q11 one = diet(1);
    DietGenerator& g1 = start(one, 3);
    fill(g1);
    // With a single day the divisor is 1, so the last pass makes PasadaMaxima tries in a cell.
    while (g1.pasada() < PasadaMaxima)
        g1.step(1);
    runSteps(g1, 30, 1);
    // Thirty more units of work leave the pass number at its maximum, so it does not grow further.
    EXPECT_EQ(g1.pasada(), PasadaMaxima);
    g1.step(1);
    const long long at = g1.cuentas().intentos;
    g1.step(1);
    const long long delta = g1.cuentas().intentos - at;
    EXPECT_TRUE(delta == 0 || delta == PasadaMaxima) << delta; // 0 on a day start
}

TEST_F(GeneratorTest, SoloGramosKeepsRecipesAndDiaModeChangesOnlyItsDay)
{
    TDieta_Q11 d = diet();
    runSteps(start(d, 8), 60);
    // Both later runs start from this diet: the first changes d itself, the second a copy.
    const TDieta_Q11 filled = d;

    runSteps(start(d, 8, runOf(GeneratorMode::SoloGramos)), 400);
    bool gramsChanged = false;
    for (size_t i = 0; i < d.Platos.size(); ++i)
        for (size_t j = 0; j < d.Platos[i].size(); ++j) {
            EXPECT_EQ(d.Platos[i][j].Receta, filled.Platos[i][j].Receta);
            gramsChanged |= d.Platos[i][j].Gramos != filled.Platos[i][j].Gramos;
        }
    EXPECT_TRUE(gramsChanged);

    TDieta_Q11 day = filled;
    DietGenerator& g = start(day, 8, runOf(GeneratorMode::Dia, 3));
    runSteps(g, 400);
    // Mode Dia was given day 3, which is index 2; each other day must keep both recipe and grams.
    for (size_t i = 0; i < day.Platos.size(); ++i)
        if (i != 2)
            for (size_t j = 0; j < day.Platos[i].size(); ++j) {
                EXPECT_EQ(day.Platos[i][j].Receta, filled.Platos[i][j].Receta);
                EXPECT_EQ(day.Platos[i][j].Gramos, filled.Platos[i][j].Gramos);
            }
    EXPECT_FALSE(sameCells(day, filled));
    const double score = g.score();
    // In this mode the score follows the error of the chosen day alone, not that of the whole
    // diet.
    EXPECT_DOUBLE_EQ(score, Acierto(g.UltErrorDia(3)));
}

TEST_F(GeneratorTest, MetPremisesGiveAFullScoreAndNoTriesAndAShortDayIsNoFault)
{
    tArrayCCa free;
    for (tCcaRegQ11 row : cca) {
        // The range rows are widened to start at 0 with no maximum, and the remaining rows are
        // dropped, so no premise is left for a diet to miss.
        if (row.EsRangoNutriente()) {
            row.Min = 0;
            row.Max = CcaMarker::SinMaximo;
            free.push_back(row);
        }
    }
    cca = free;
    TDieta_Q11 d = diet(3);
    d.Platos[2].resize(3); // a day shorter than the first
    DietGenerator& g = start(d, 4);
    runSteps(g, 50);
    EXPECT_EQ(g.cuentas().intentos, 0);
    EXPECT_DOUBLE_EQ(g.score(), 100);
    EXPECT_TRUE(g.scoreIsEnough());
    // The last cell of the short day is filled like the others, so the run follows each day's own
    // length.
    EXPECT_NE(d.Platos[2][2].Receta, 0);
}

TEST(GeneratorPortion, EligeGramos)
{
    RecipeFact r;
    r.grMin = 95;
    r.grMax = 150;
    r.gramosBase = 333;
    RandomSource random(5);
    GeneratorSettings round10{false, true};
    for (int i = 0; i < 300; ++i) {
        // Draws run from 95 to 149. Rounded to tens they give 100 to 150, so rounding can reach
        // grMax, which a plain draw cannot.
        const int g = EligeGramos(r, 0, round10, 1, random);
        EXPECT_EQ(g % 10, 0);
        EXPECT_GE(g, 100);
        EXPECT_LE(g, 150);
        const int plain = EligeGramos(r, 0, {}, 1, random);
        EXPECT_GE(plain, 95);
        EXPECT_LT(plain, 150);
    }
    struct Tens { long long draw, grams; };
    // Ties go to the even ten: 105 is halfway between 100 and 110 and gives 100, while 115 gives
    // 120.
    for (const Tens& t : {Tens{95, 100}, Tens{105, 100}, Tens{115, 120}, Tens{125, 120}, Tens{135, 140},
                          Tens{145, 140}, Tens{149, 150}, Tens{0, 0}})
        EXPECT_EQ(RedondeaADiez(t.draw), t.grams) << t.draw;
    // With the first setting on, the base grams come back as they are: 333 is neither rounded to
    // 330 nor held within the limits 95 and 150.
    EXPECT_EQ(EligeGramos(r, 0, GeneratorSettings{true, true}, 1, random), 333);
    RecipeFact inverted;
    inverted.grMin = 200;
    inverted.grMax = 120;
    // When the minimum exceeds the maximum there is no range to draw from, and the maximum is the
    // portion.
    EXPECT_EQ(EligeGramos(inverted, 0, {}, 1, random), 120);
    RecipeFact empty;
    EXPECT_EQ(EligeGramos(empty, 0, {}, 1, random), 0);
}

TEST(GeneratorPortion, RecalcularEmptiesUnlockedCellsKeepingGroupAndGrams)
{
    TDieta_Q11 d;
    d.Platos.assign(1, std::vector<tPlato>(2));
    d.Platos[0][0].Grupo = 3;
    d.Platos[0][0].Receta = 10;
    d.Platos[0][0].Gramos = 90;
    d.Platos[0][0].Selected = true;
    d.Platos[0][1].Receta = 11;
    d.Platos[0][1].Bloqueado = 1;
    // Grams outlive the recipe here, so a later fill can meet an empty cell that still has grams,
    // the case the scarce-group test sets up by hand.
    VaciarCeldasNoBloqueadas(d);
    EXPECT_EQ(d.Platos[0][0].Receta, 0);
    EXPECT_EQ(d.Platos[0][0].Grupo, 3);
    EXPECT_EQ(d.Platos[0][0].Gramos, 90);
    EXPECT_FALSE(d.Platos[0][0].Selected);
    EXPECT_EQ(d.Platos[0][1].Receta, 11);
    // The score is 100 less the size of the error, whatever its sign, and does not go below 0: 100
    // - 3.5 gives 96.5, and an error of 250 gives 0.
    EXPECT_DOUBLE_EQ(Acierto(-3.5), 96.5);
    EXPECT_DOUBLE_EQ(Acierto(250), 0);
}

// Leaving stalls, on the standard scenario of the generator benchmark (2,000
// recipes, 7 days by 8 columns, energy 2280-2520 with the per-meal rows),
// where the descent alone reaches the stop score on some seeds (1) and
// stalls short of it on others (3).
class GeneratorStallTest : public ::testing::Test
{
protected:
    // Shared by all runs of these tests; run() sets the diet, premises and flags again each time,
    // so one run does not start from the diet of another.
    static GeneratorBank& bank()
    {
        static GeneratorBank b{2000, 2026};
        return b;
    }

    struct Outcome
    {
        bool reached = false;
        // Counts only slices whose step() returned true; a last step that returns false adds
        // neither a slice nor a score.
        int slices = 0;
        TDieta_Q11 diet;
        long long escapes = 0;
        double best = 0;      // the best score seen between slices
        double stopped = 0;   // the score of the diet the run ended on
    };

    // Runs the generator in slices of work, looking at the score after each
    // one, until it passes the stop score or `maxSlices` were spent; then stops it.
    static Outcome run(quint64 seed, bool escapes, int maxSlices, const tArrayCCa* premises = nullptr)
    {
        TVM_Q11& vm = *bank().vm;
        const std::vector<tComidaQ11> comidas{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                                              cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11,        cCena_Q11};
        std::vector<int> groups;
        // Columns beyond the number of groups start again from the first one.
        for (size_t h = 0; h < comidas.size(); ++h)
            groups.push_back(bank().bank.groupIds[qsizetype(h) % bank().bank.groupIds.size()]);
        vm.Dieta = GeneratorBank::diet(7, comidas, groups);
        vm.CCA = premises ? *premises : bank().premises(true, 2280, 2520);
        vm.HayQueCalcularTotalesDias = true;
        vm.FrmMain_EsModoDeportivo = true;
        // The diet and premises are put in place before the caches and the run are built on vm.
        // The caches are declared before the run so that they outlive it.
        DietCaches caches(vm);
        GeneratorRun g(vm, caches, DietSettings{}, GeneratorMode::Flex, 1, seed);
        // Must come before the first step, so that the whole run is the descent alone.
        if (!escapes)
            g.generador().sinEscapes();
        Outcome o;
        while (o.slices < maxSlices && g.step(2000)) {
            ++o.slices;
            const double score = g.score();
            o.best = std::max(o.best, score);
            if (score > AciertoParaParar) {
                o.reached = true;
                break;
            }
        }
        // The score is read after stop(), because stopping can put back the best diet found, which
        // need not be the one in place after the last slice.
        g.stop();
        o.stopped = g.score();
        o.escapes = g.generador().cuentas().escapes;
        // A copy, since the next run overwrites vm.Dieta.
        o.diet = vm.Dieta;
        return o;
    }
};

TEST_F(GeneratorStallTest, ASeedTheDescentAloneSolvesGivesTheSameDietAndAStallingSeedNowReaches)
{
    const Outcome plain = run(1, false, 20000);
    const Outcome now = run(1, true, 20000);
    // The comparisons below mean something only if the descent alone got there, so the test ends
    // here otherwise.
    ASSERT_TRUE(plain.reached);
    EXPECT_TRUE(now.reached);
    // No escape was needed, so allowing escapes must not alter the run: same slices and same cells
    // as without them.
    EXPECT_EQ(now.escapes, 0);
    EXPECT_EQ(now.slices, plain.slices);
    EXPECT_TRUE(sameCells(now.diet, plain.diet));

    // Seed 3 stalls under the descent alone (its score no longer moves) and
    // reaches the stop score once the run leaves its stalls.
    const Outcome stalls = run(3, false, 6000);
    EXPECT_FALSE(stalls.reached) << stalls.best;
    const Outcome escaped = run(3, true, 6000);
    EXPECT_TRUE(escaped.reached) << escaped.best;
    EXPECT_GT(escaped.escapes, 0);
    // Holds for the diets the two runs end on, both limited to 6000 slices.
    EXPECT_GE(escaped.stopped, stalls.stopped);
}

TEST_F(GeneratorStallTest, PremisesNoDietMeetsEndOnTheBestDietFound)
{
    // An energy of 1-2 kcal a day, which no diet of the bank meets: the run goes on leaving stalls
    // without ever reaching the stop score, and its stop leaves the best diet.
    const tArrayCCa impossible = bank().premises(true, 1, 2);
    const Outcome o = run(5, true, 8000, &impossible);
    EXPECT_FALSE(o.reached);
    EXPECT_GT(o.escapes, 0);
    // The best score was sampled between slices; the small margin covers rounding when the score
    // is worked out again for the restored diet.
    EXPECT_GE(o.stopped, o.best - 1e-9);
    EXPECT_LT(o.stopped, AciertoParaParar);
}
