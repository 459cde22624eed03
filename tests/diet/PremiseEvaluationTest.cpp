/*
 * Checks the figures a diet evaluation gives for its premise rows, using small hand-built diets
 * and results worked out in the tests. The fixture stores recipes in a test bank, loads them into
 * a nutrient matrix and passes diet, rows, matrix and options to Calcula; results stay in the
 * evaluator until applyToRows or applyMacroTargets copies them out. The day argument is 0 for the
 * whole diet or a day number from 1, while cells are indexed from 0. For trying a cell, a tafBase
 * or tafTodo call naming that cell comes first, and tafCell calls may then follow on the same
 * base.
 */
#include "diet/PremiseEvaluation.h"

#include "diet/NutrientMatrix.h"
#include "diet/PremiseRows.h"

#include "diet/NutrientTestBank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = TVM_Q11::Valores;

constexpr int Macros10 = 1000001;  // 10 g protein, carbohydrate and fat per 100 g
constexpr int Calcio60 = 1000002;  // 60 mg calcium per 100 g
constexpr int Kcal100 = 1000003;   // 100 kcal per 100 g
constexpr int Vacia = 1000004;     // every value empty
// The mixed recipes carry uneven values in several nutrients at once, for the comparisons between
// a tried cell and a full evaluation.
constexpr int Mixta1 = 1000005;
constexpr int Mixta2 = 1000006;
constexpr int Mixta3 = 1000007;

// gtest builds a new fixture for each test, so changed options do not reach the next one. Inside a
// test they persist, which is why some tests reset a setting before their last check.
class PremiseEvaluationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The inserts share one transaction, committed before the load so that the matrix reads
        // stored recipes.
        db::Database::Transaction tx(bank.vm->database());
        bank.recipe(Macros10, V{{"Protidos", 10.0}, {"Glucidos", 10.0}, {"Lipidos", 10.0}, {"kcalorias", 170.0}});
        bank.recipe(Calcio60, V{{"Calcio", 60.0}});
        bank.recipe(Kcal100, V{{"kcalorias", 100.0}});
        bank.recipe(Vacia, V{});
        bank.recipe(Mixta1, V{{"kcalorias", 250.0}, {"Protidos", 12.5}, {"Glucidos", 30.0}, {"Lipidos", 8.25},
                              {"GrasasSatur", 2.5}, {"GrasasPoliInSatur", 1.75}, {"GrasasMonoInSatur", 3.0},
                              {"Calcio", 45.0}, {"Hierro", 1.3}});
        // Iron is stored as an empty value here, so the mixed diets also cover a recipe that lacks
        // a nutrient the rows ask for.
        bank.recipe(Mixta2, V{{"kcalorias", 90.0}, {"Protidos", 3.1}, {"Glucidos", 15.7}, {"Lipidos", 0.9},
                              {"GrasasSatur", 0.2}, {"GrasasPoliInSatur", 0.3}, {"GrasasMonoInSatur", 0.1},
                              {"Calcio", 120.0}, {"Hierro", QVariant()}});
        bank.recipe(Mixta3, V{{"kcalorias", 410.0}, {"Protidos", 22.0}, {"Glucidos", 2.0}, {"Lipidos", 33.0},
                              {"GrasasSatur", 11.0}, {"GrasasPoliInSatur", 6.0}, {"GrasasMonoInSatur", 14.0},
                              {"Calcio", 15.0}, {"Hierro", 2.7}});
        tx.commit();
        // The matrix holds the values as they are now; a recipe stored later needs another load to
        // be seen.
        matrix.load(bank.vm->database());
    }

    // Makes an empty diet indexed by day, then column. A meal listed twice in comidas gets two
    // columns, which the evaluation adds up as one meal.
    static TDieta_Q11 diet(int days, const std::vector<tComidaQ11>& comidas)
    {
        TDieta_Q11 d;
        d.Comidas = comidas;
        d.Platos.assign(size_t(days), std::vector<tPlato>(comidas.size()));
        return d;
    }

    // Both indices count from 0 and must lie inside the sizes given to diet, since operator[] does
    // not check them.
    static void put(TDieta_Q11& d, int day, int col, int receta, int gramos)
    {
        d.Platos[size_t(day)][size_t(col)].Receta = receta;
        d.Platos[size_t(day)][size_t(col)].Gramos = gramos;
    }

    // CcaAdd replaces a row of the same nutrient and hour, so a new array for each call keeps the
    // rows independent. A range of 0 to 999999 is a free row that gives no error.
    tCcaRegQ11 range(int nut, double min, double max)
    {
        tArrayCCa rows;
        CcaAdd(bank.vm->database(), rows, nut, CcaMarker::HoraDia, min, max);
        return rows.front();
    }

    // Makes a per-meal or per-day row in the same way. The caller then fills RepCom or RepDia, and
    // a target left at 0 is not judged.
    tCcaRegQ11 distribution(int nut, tTipoCcaQ11 tipo)
    {
        tArrayCCa rows;
        CcaFindOrCreate(bank.vm->database(), rows, nut, tipo);
        return rows.front();
    }

    NutrientTestBank bank;
    NutrientMatrix matrix;
    EvaluationOptions options;
};

} // namespace

// Macronutrient rows are reported as a share of energy, with the grams beside it. At 3.9, 4.1 and
// 9 kcal a gram, 10 g of each give 39 + 41 + 90 = 170 kcal, so protein is 39 / 170 = 22.94 %. The
// energy row shows its plain amount and leaves EnGramos at 0.
TEST_F(PremiseEvaluationTest, WorkedExampleOfOneCellOfTenTenTen)
{
    TDieta_Q11 d = diet(1, {cDesayuno_Q11});
    put(d, 0, 0, Macros10, 100);
    const tArrayCCa rows{range(2, 0, 999999), range(3, 0, 999999), range(4, 0, 999999), range(1, 0, 999999)};
    PremiseEvaluator e;
    e.Calcula(d, rows, matrix, options, tafTodo, 0);

    EXPECT_NEAR(e.PglTot, 170.0, 1e-9);
    struct Case { int row; double real; double enGramos; };
    const Case cases[] = {{0, 39.0 / 170 * 100, 10}, {1, 41.0 / 170 * 100, 10}, {2, 90.0 / 170 * 100, 10}, {3, 170, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(e.filas()[size_t(c.row)].Real, c.real, 1e-9) << c.row;
        EXPECT_NEAR(e.filas()[size_t(c.row)].EnGramos, c.enGramos, 1e-9) << c.row;
        EXPECT_EQ(e.filas()[size_t(c.row)].Error, 0) << c.row;
    }
    EXPECT_NEAR(e.filas()[0].Real, 22.94, 0.005);
    EXPECT_EQ(e.ErrorMax, 0);
    EXPECT_EQ(e.UltErrorMax, 0);
}

// The score is 100 less the size of the error, whatever its sign: -20 gives 80. From an error of
// 100 upwards it stays at 0 instead of going negative.
TEST(PremiseScore, AciertoIsLimitedToZeroToHundred)
{
    EXPECT_EQ(Acierto(0), 100);
    EXPECT_EQ(Acierto(-20), 80);
    EXPECT_DOUBLE_EQ(Acierto(68.97), 100 - 68.97);
    EXPECT_EQ(Acierto(250), 0);
}

TEST_F(PremiseEvaluationTest, CellWithoutGramsOrRecipeContributesNothing)
{
    TDieta_Q11 d = diet(1, {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11});
    put(d, 0, 0, Macros10, 0);
    put(d, 0, 1, 999, 100);    // no such recipe
    put(d, 0, 2, Vacia, 100);  // every value empty
    const tArrayCCa rows{range(1, 0, 999999), range(2, 0, 999999)};
    PremiseEvaluator e;
    e.Calcula(d, rows, matrix, options, tafTodo, 0);
    EXPECT_EQ(e.PglTot, 0);
    EXPECT_EQ(e.Tot[0].Dia, 0);
    // The protein share has an energy total of 0 to divide by here, and must come out as 0 rather
    // than NaN.
    EXPECT_EQ(e.filas()[1].Real, 0);
}

TEST_F(PremiseEvaluationTest, CellAmountIsGramsTimesValueOverHundred)
{
    // 3 g of 60 mg per 100 g: (3 × 60) / 100 is 1.8 exactly, 3 / 100 × 60 is not.
    TDieta_Q11 d = diet(1, {cAlmuerzo_Q11});
    put(d, 0, 0, Calcio60, 3);
    const tArrayCCa rows{range(20, 0, 999999)};
    PremiseEvaluator whole, tried;
    whole.Calcula(d, rows, matrix, options, tafTodo, 1);
    EXPECT_EQ(whole.filas()[0].Real, 1.8);
    // The base is prepared for this day and cell before the cell is tried. Both routes must reach
    // exactly 1.8, so the comparison has no tolerance.
    tried.Calcula(d, rows, matrix, options, tafBase, 1, 0, 0);
    tried.Calcula(d, rows, matrix, options, tafCell, 1, 0, 0);
    EXPECT_EQ(tried.filas()[0].Real, 1.8);
}

// The error is the percentage beyond the limit that was crossed, negative below the minimum: 60
// against a maximum of 50 is 60 × 100 / 50 - 100 = 20, and 72 against a minimum of 90 is -20. A
// maximum of 0 means no maximum. ErrorMax takes the size without the sign.
TEST_F(PremiseEvaluationTest, RangeErrorsAreSignedWithDeadBand)
{
    struct Case { double min, max; int grams; double error; };
    // 100 g of the recipe give 60 mg of calcium.
    const Case cases[] = {
        {0, 999999, 100, 0},   // free row
        {0, 50, 100, 20},      // above the maximum
        {90, 0, 120, -20},     // 72 below the minimum, no maximum
        {50, 70, 100, 0},      // within
        {75, 999999, 100, -20},
        {0, 40, 200, 200},     // 120 against 40
    };
    for (const Case& c : cases) {
        TDieta_Q11 d = diet(1, {cAlmuerzo_Q11});
        put(d, 0, 0, Calcio60, c.grams);
        const tArrayCCa rows{range(20, c.min, c.max)};
        PremiseEvaluator e;
        e.Calcula(d, rows, matrix, options, tafTodo, 0);
        EXPECT_NEAR(e.filas()[0].Error, c.error, 1e-9) << c.min << " " << c.max;
        EXPECT_NEAR(e.ErrorMax, std::fabs(c.error), 1e-9);
    }
}

// The two cells add up to 1000 kcal, so breakfast grams divided by 10 are its percentage. 265 g is
// 26.5 %, 1.5 points off, and is ignored; 280 g is 3 points off and counts in full, not just the
// part beyond 2. Exactly 2 points, at 230 g, is still ignored.
TEST_F(PremiseEvaluationTest, PerMealShareCountsBeyondTwoPoints)
{
    struct Case { int breakfastGrams; double error; };
    // Breakfast share of the day's energy against a target of 25 %.
    const Case cases[] = {{265, 0}, {280, 3}, {229, 2.1}, {230, 0}, {200, 5}, {225, 2.5}};
    for (const Case& c : cases) {
        TDieta_Q11 d = diet(1, {cDesayuno_Q11, cAlmuerzo_Q11});
        put(d, 0, 0, Kcal100, c.breakfastGrams);
        put(d, 0, 1, Kcal100, 1000 - c.breakfastGrams);
        tCcaRegQ11 row = distribution(1, tcRepartoComidas_Q11);
        row.RepCom[0] = 25;
        options.ComidasEnUso[0] = options.ComidasEnUso[2] = true;
        PremiseEvaluator e;
        e.Calcula(d, {row}, matrix, options, tafTodo, 0);
        EXPECT_NEAR(e.filas()[0].Error, c.error, 1e-9) << c.breakfastGrams;
    }
    // A slot that is not in use is not judged.
    TDieta_Q11 d = diet(1, {cDesayuno_Q11, cAlmuerzo_Q11});
    put(d, 0, 0, Kcal100, 500);
    tCcaRegQ11 row = distribution(1, tcRepartoComidas_Q11);
    row.RepCom[0] = 25;
    // Breakfast now has the whole day's energy against a target of 25 %, yet gives no error once
    // its slot is switched off.
    options.ComidasEnUso = {};
    PremiseEvaluator e;
    e.Calcula(d, {row}, matrix, options, tafTodo, 0);
    EXPECT_EQ(e.filas()[0].Error, 0);
}

// Outside the band the error is measured from the nearer edge, not from the target: 2200 against
// 2120 gives 3.77, where 2000 would give 10. The error has no sign, so 1800 against 1880 gives
// about +4.26.
TEST_F(PremiseEvaluationTest, PerDayTargetHasSixPercentBand)
{
    struct Case { int grams; double error; };
    // Day energy against a target of 2000 (band 1880 to 2120).
    const Case cases[] = {{2100, 0}, {2120, 0}, {2200, std::fabs(100 - 2200.0 * 100 / 2120)},
                          {1880, 0}, {1800, std::fabs(100 - 1800.0 * 100 / 1880)}};
    for (const Case& c : cases) {
        TDieta_Q11 d = diet(2, {cAlmuerzo_Q11});
        put(d, 0, 0, Kcal100, c.grams);
        put(d, 1, 0, Kcal100, 2000); // the second day has no target
        tCcaRegQ11 row = distribution(1, tcRepartoDias_Q11);
        row.RepDia[0] = 2000;
        options.HayQueCalcularTotalesDias = true;
        PremiseEvaluator e;
        e.Calcula(d, {row}, matrix, options, tafTodo, 0);
        EXPECT_NEAR(e.filas()[0].Error, c.error, 1e-9) << c.grams;
        EXPECT_NEAR(e.TotDia(0, 0), c.grams, 1e-9);
        // A per-day row is judged day by day, so it has no single figure to show in Real.
        EXPECT_EQ(e.filas()[0].Real, 0);
    }
    EXPECT_NEAR(std::fabs(100 - 2200.0 * 100 / 2120), 3.77, 0.005);

    // Without per-day totals the row has no error.
    TDieta_Q11 d = diet(1, {cAlmuerzo_Q11});
    put(d, 0, 0, Kcal100, 3000);
    tCcaRegQ11 row = distribution(1, tcRepartoDias_Q11);
    row.RepDia[0] = 2000;
    // 3000 kcal is far outside the band, so an error of 0 here can come only from the switch.
    options.HayQueCalcularTotalesDias = false;
    PremiseEvaluator e;
    e.Calcula(d, {row}, matrix, options, tafTodo, 0);
    EXPECT_EQ(e.filas()[0].Error, 0);
}

// The tolerance is taken off the deviation first: 130 against 100 with tolerance 10 counts 20. A
// remainder above 50 is compressed to 2 × sqrt(remainder - 50) + 50, so 250 leaves 140 and counts
// 68.97. A tolerance of 100 turns the check off: 250 would otherwise leave 50, but counts 0.
TEST_F(PremiseEvaluationTest, MealMacroTargetsWithToleranceAndCompression)
{
    struct Case { int tolerance; int kcalGrams; double counted; };
    // Energy target of 100 kcal for the meal; the recipe gives 1 kcal a gram.
    const Case cases[] = {
        {10, 108, 0},
        {10, 92, 0},
        {10, 130, 20},
        {10, 70, 20},
        {10, 250, 2 * std::sqrt(140.0 - 50) + 50},
        {100, 250, 0},
        {0, 130, 30},
    };
    for (const Case& c : cases) {
        TDieta_Q11 d = diet(1, {cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11});
        // The meal's two columns add up; the dinner column is another meal.
        put(d, 0, 0, Kcal100, c.kcalGrams / 2);
        put(d, 0, 1, Kcal100, c.kcalGrams - c.kcalGrams / 2);
        put(d, 0, 2, Kcal100, 500);
        // The target sits on the first column of the meal and applies to the sum of both lunch
        // columns.
        d.Platos[0][0].PremisasPlato[0].Objetivo = 100;
        options.FrmMain_EsModoDeportivo = true;
        options.ToleranciaDesvio = c.tolerance;
        PremiseEvaluator e;
        // The calcium row is free, so ErrorMax comes from the meal target alone.
        e.Calcula(d, {range(20, 0, 999999)}, matrix, options, tafTodo, 0);
        EXPECT_NEAR(e.ErrorMax, c.counted, 1e-4) << c.tolerance << " " << c.kcalGrams;
        // Dinner has no target and therefore no outcome, although it holds 500 g.
        ASSERT_EQ(e.objetivosPorComida().size(), 1u);
        const MacroTargetOutcome& out = e.objetivosPorComida().front();
        EXPECT_FLOAT_EQ(out.premisas[0].Obtenido, float(c.kcalGrams));
        EXPECT_EQ(out.premisas[1].Desvio, 0); // no target: no deviation

        // Calcula leaves the diet as it was; this call writes the obtained amounts back to the
        // plates. Dinner, without an outcome, keeps its 0.
        applyMacroTargets(e, d);
        EXPECT_FLOAT_EQ(d.Platos[0][0].PremisasPlato[0].Obtenido, float(c.kcalGrams));
        EXPECT_EQ(d.Platos[0][2].PremisasPlato[0].Obtenido, 0);
    }
    EXPECT_NEAR(2 * std::sqrt(140.0 - 50) + 50, 68.97, 0.005);
}

// Six days of 60 mg sum to 360 and are divided by the 6 days in use, giving 60; dividing by 7
// would give about 51.4.
TEST_F(PremiseEvaluationTest, FreeDaysAreLeftOutOfTheDailyAverage)
{
    TDieta_Q11 d = diet(7, {cAlmuerzo_Q11});
    for (int day = 0; day < 7; ++day)
        if (day != 2)
            put(d, day, 0, Calcio60, 100);
    d.Platos[2][0].DiaLibre = true;
    ASSERT_EQ(d.DiasEnUso(), 6);
    const tArrayCCa rows{range(20, 0, 999999), range(2, 0, 999999)};
    PremiseEvaluator e;
    e.Calcula(d, rows, matrix, options, tafTodo, 0);
    EXPECT_NEAR(e.filas()[0].Real, 60, 1e-9);
    EXPECT_NEAR(e.Tot[0].Horas[cAlmuerzo_Q11], 60, 1e-9);
    // The base keeps its sum over the days.
    EXPECT_NEAR(e.TotBase[0].Horas[cAlmuerzo_Q11], 360, 1e-9);

    // One day alone is not averaged.
    e.Calcula(d, rows, matrix, options, tafTodo, 4);
    EXPECT_NEAR(e.filas()[0].Real, 60, 1e-9);

    // Every day free: nothing to average over.
    for (auto& day : d.Platos)
        day[0].DiaLibre = true;
    // The plates still hold food, but free days add nothing and the average must not divide by 0
    // days.
    e.Calcula(d, rows, matrix, options, tafTodo, 0);
    EXPECT_EQ(e.filas()[0].Real, 0);
}

// A diet with every kind of row, per-day totals and macro targets, on which a
// tried cell must give what a fresh evaluation of the diet gives.
class TriedCellTest : public PremiseEvaluationTest
{
protected:
    void SetUp() override
    {
        // gtest calls the overriding SetUp alone, so without this call the bank would have no
        // recipes and the matrix would stay empty.
        PremiseEvaluationTest::SetUp();
        d = diet(3, {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11});
        const int recipes[] = {Mixta1, Mixta2, Mixta3, Macros10};
        // Recipes and grams shift with day and column so that neighbouring cells differ: day 1,
        // column 1 gets Mixta3 with 80 + 35 + 20 = 135 g.
        for (int day = 0; day < 3; ++day)
            for (int col = 0; col < 4; ++col)
                put(d, day, col, recipes[(day + col) % 4], 80 + 35 * day + 20 * col);
        // The targets belong to the lunch that holds the cell tried below. Its second column stays
        // fixed, so the meal total mixes base and tried amounts.
        d.Platos[1][1].PremisasPlato[0].Objetivo = 600;
        d.Platos[1][1].PremisasPlato[1].Objetivo = 30;

        // Mixes closed ranges, a minimum without maximum, a free row, and amounts next to energy
        // shares.
        rows = {range(1, 1800, 2600), range(2, 15, 20), range(3, 50, 60), range(4, 20, 30),
                range(7, 0, 10), range(8, 20, 0), range(9, 0, 999999), range(20, 800, 1200),
                range(21, 5, 999999)};
        tCcaRegQ11 meal = distribution(1, tcRepartoComidas_Q11);
        meal.RepCom = {20, 0, 40, 0, 40};
        rows.push_back(meal);
        tCcaRegQ11 perDay = distribution(1, tcRepartoDias_Q11);
        perDay.RepDia[0] = perDay.RepDia[1] = perDay.RepDia[2] = 2000;
        rows.push_back(perDay);
        tCcaRegQ11 share = range(20, 10, 30);
        // Setting Hora afterwards ties the row to one meal; CcaAdd in range made it for the whole
        // day.
        share.Hora = cAlmuerzo_Q11;
        rows.push_back(share);

        options.HayQueCalcularTotalesDias = true;
        options.FrmMain_EsModoDeportivo = true;
        // The slots in use are those with a target in RepCom above.
        options.ComidasEnUso[0] = options.ComidasEnUso[2] = options.ComidasEnUso[4] = true;
    }

    // Compares with no tolerance, so both evaluators must have added their amounts in the same
    // order. The size check comes first because the loop indexes both lists.
    static void expectSame(const PremiseEvaluator& a, const PremiseEvaluator& b)
    {
        ASSERT_EQ(a.filas().size(), b.filas().size());
        for (size_t i = 0; i < a.filas().size(); ++i) {
            EXPECT_EQ(a.filas()[i], b.filas()[i]) << "row " << i;
            EXPECT_EQ(a.Tot[i].Dia, b.Tot[i].Dia) << "row " << i;
        }
        EXPECT_EQ(a.PglTot, b.PglTot);
        EXPECT_EQ(a.PmsTot, b.PmsTot);
        EXPECT_EQ(a.ProTot, b.ProTot);
        EXPECT_EQ(a.ErrorMax, b.ErrorMax);
        EXPECT_EQ(a.objetivosPorComida(), b.objetivosPorComida());
    }

    TDieta_Q11 d;
    tArrayCCa rows;
};

TEST_F(TriedCellTest, TriedCellEqualsFreshEvaluation)
{
    // Day 2 is the one that holds cell (1, 1); 0 tries the same cell within the whole diet's
    // average.
    for (int Dia : {0, 2}) {
        SCOPED_TRACE(Dia);
        TDieta_Q11 tried = d;
        PremiseEvaluator generator;
        // Naming the cell makes this whole evaluation leave a base that the tafCell calls below
        // build on.
        generator.Calcula(tried, rows, matrix, options, tafTodo, Dia, 1, 1);
        // Several candidates in a row, each against the same base.
        for (const auto& [receta, gramos] : {std::pair{Mixta3, 150}, std::pair{Macros10, 90}, std::pair{Mixta2, 0},
                                            std::pair{Mixta1, 310}}) {
            put(tried, 1, 1, receta, gramos);
            generator.Calcula(tried, rows, matrix, options, tafCell, Dia, 1, 1);

            PremiseEvaluator fresh;
            // The same cell is named here too, so the figures must match exactly.
            fresh.Calcula(tried, rows, matrix, options, tafTodo, Dia, 1, 1);
            expectSame(generator, fresh);

            PremiseEvaluator whole;
            // No cell is named here, so the sums may be added in another order and are compared
            // within 1e-9.
            whole.Calcula(tried, rows, matrix, options, tafTodo, Dia);
            ASSERT_EQ(whole.filas().size(), generator.filas().size());
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_NEAR(generator.filas()[i].Real, whole.filas()[i].Real, 1e-9) << i;
                EXPECT_NEAR(generator.filas()[i].Error, whole.filas()[i].Error, 1e-9) << i;
            }
            EXPECT_NEAR(generator.ErrorMax, whole.ErrorMax, 1e-9);
        }
    }
}

// Trying the cell twice must not add it to the base twice. The base is copied before the tries
// because the evaluator is used again.
TEST_F(TriedCellTest, BaseThenCellEqualsWholeAndBaseKeepsItsSums)
{
    PremiseEvaluator e;
    e.Calcula(d, rows, matrix, options, tafBase, 0, 2, 3);
    const std::vector<tTotReg> base = e.TotBase;
    e.Calcula(d, rows, matrix, options, tafCell, 0, 2, 3);
    e.Calcula(d, rows, matrix, options, tafCell, 0, 2, 3);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(e.TotBase[i].Horas, base[i].Horas) << i;
    PremiseEvaluator whole;
    whole.Calcula(d, rows, matrix, options, tafTodo, 0, 2, 3);
    expectSame(e, whole);
    EXPECT_EQ(whole.UltErrorMax, whole.ErrorMax);
    EXPECT_EQ(e.UltErrorMax, 0); // only a whole evaluation with tafTodo records it
}

// Calcula takes the rows as input and leaves them unchanged, so a window and a chart can evaluate
// the same rows for different days. The differing energy figure shows that the second evaluation
// really gave other results.
TEST_F(TriedCellTest, EvaluatorsAndRowsDoNotShareResults)
{
    PremiseEvaluator window, chart;
    window.Calcula(d, rows, matrix, options, tafTodo, 0);
    const std::vector<RowOutcome> shown = window.filas();
    const tArrayCCa before = rows;
    chart.Calcula(d, rows, matrix, options, tafTodo, 3);
    EXPECT_EQ(window.filas(), shown);
    EXPECT_EQ(rows, before);
    EXPECT_NE(chart.filas()[0].Real, shown[0].Real);

    // The results reach a row list only through applyToRows, here into a copy. Row 1 is protein,
    // an energy share, so its grams must be filled as well.
    tArrayCCa panel = rows;
    applyToRows(window, panel);
    for (size_t i = 0; i < panel.size(); ++i) {
        EXPECT_EQ(panel[i].Real, shown[i].Real);
        EXPECT_EQ(panel[i].Error, shown[i].Error);
    }
    EXPECT_EQ(panel[1].EnGramos, shown[1].EnGramos);
    EXPECT_GT(panel[1].EnGramos, 0);
}

// An empty row list leaves the previous results standing instead of clearing them. The error must
// be above 0 beforehand, or a reset to 0 would go unnoticed.
TEST_F(TriedCellTest, WithoutRowsNothingChanges)
{
    PremiseEvaluator e;
    e.Calcula(d, rows, matrix, options, tafTodo, 0);
    const double before = e.ErrorMax;
    ASSERT_GT(before, 0);
    e.Calcula(d, {}, matrix, options, tafTodo, 0);
    EXPECT_EQ(e.ErrorMax, before);
    EXPECT_EQ(e.filas().size(), rows.size());
}
