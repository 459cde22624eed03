// The evaluator keeps the nutrient columns it resolved for the premise rows
// from one evaluation to the next: whatever changed in between, a kept
// evaluator must give what a fresh one gives.
#include "diet/PremiseEvaluation.h"

#include "diet/NutrientMatrix.h"
#include "diet/PremiseRows.h"

#include "diet/NutrientTestBank.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using V = TVM_Q11::Valores;

constexpr int Receta = 1000001;

// Sets up a diet of two equal days and two rows that a test can alter between evaluations of one
// kept evaluator.
class PremisePlanCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank.recipe(Receta, V{{"kcalorias", 250.0}, {"Protidos", 12.5}, {"Glucidos", 30.0}, {"Lipidos", 8.0},
                              {"Calcio", 45.0}, {"Hierro", 1.5}});
        dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11};
        dieta.Platos.assign(2, std::vector<tPlato>(2));
        for (auto& day : dieta.Platos)
            for (tPlato& p : day) {
                p.Receta = Receta;
                p.Gramos = 150;
            }
        // Each day has two plates of 150 g, so calcium is 2 × 67.5 = 135 mg against a maximum of
        // 50 and the row starts with a real error.
        CcaAdd(database(), cca, 20, CcaMarker::HoraDia, 0, 50);
        CcaAdd(database(), cca, 2, CcaMarker::HoraDia, 10, 15);
        // Per-day totals and all meal slots are on, so that a row turned per-day or per-meal is
        // judged and a stale result can show.
        options.HayQueCalcularTotalesDias = true;
        options.ComidasEnUso.fill(true);
    }

    db::Database& database() { return bank.vm->database(); }

    // Evaluates the fixture's current diet and rows from scratch and compares exactly. The kept
    // evaluator must have run on the same inputs just before the call.
    void expectAsFresh(const PremiseEvaluator& kept, const NutrientMatrix& matrix, const char* what)
    {
        PremiseEvaluator fresh;
        fresh.Calcula(dieta, cca, matrix, options, tafTodo, 0);
        ASSERT_EQ(kept.filas().size(), fresh.filas().size()) << what;
        for (size_t r = 0; r < fresh.filas().size(); ++r)
            EXPECT_EQ(kept.filas()[r], fresh.filas()[r]) << what << ", row " << r;
        EXPECT_EQ(kept.ErrorMax, fresh.ErrorMax) << what;
    }

    NutrientTestBank bank;
    TDieta_Q11 dieta;
    tArrayCCa cca;
    EvaluationOptions options;
};

} // namespace

TEST_F(PremisePlanCacheTest, ChangedRowsAreResolvedAgain)
{
    NutrientMatrix matrix;
    matrix.load(database());
    struct Change
    {
        const char* what;
        std::function<void(tArrayCCa&)> apply;
    };
    // The changes pile up, as cca is never restored: row 0 goes from iron to per-day to per-meal,
    // and after the swap the last change clears the column of what was row 1. The second change
    // touches the Id alone, so comparing column names would miss it.
    const Change changes[] = {
        {"another column for a row", [](tArrayCCa& c) { c[0].Nut.Campo = QStringLiteral("Hierro"); }},
        {"another nutrient, same column", [](tArrayCCa& c) { c[1].Nut.Id = 21; }},
        {"a range row turned per-day", [](tArrayCCa& c) { c[0].SetTipo(tcRepartoDias_Q11); c[0].RepDia.fill(10); }},
        {"a per-day row turned per-meal", [](tArrayCCa& c) { c[0].SetTipo(tcRepartoComidas_Q11); c[0].RepCom.fill(30); }},
        {"rows swapped", [](tArrayCCa& c) { std::swap(c[0], c[1]); }},
        {"a row without column", [](tArrayCCa& c) { c[0].Nut.Campo.clear(); }},
    };
    PremiseEvaluator kept;
    // Fills the kept columns before the first change; otherwise that change would be resolved for
    // the first time, not again.
    kept.Calcula(dieta, cca, matrix, options, tafTodo, 0);
    for (const Change& change : changes) {
        change.apply(cca);
        kept.Calcula(dieta, cca, matrix, options, tafTodo, 0);
        expectAsFresh(kept, matrix, change.what);
    }
}

// A matrix loaded again, or a new matrix in the place of an old one, holds
// other values: the kept evaluator must not read its copy of the old ones.
TEST_F(PremisePlanCacheTest, ReloadedMatrixIsReadAgain)
{
    // An optional stores its value in place, so reset and emplace build the new matrix at the old
    // address.
    std::optional<NutrientMatrix> matrix;
    matrix.emplace().load(database());
    PremiseEvaluator kept;
    kept.Calcula(dieta, cca, *matrix, options, tafTodo, 0);

    bank.recipe(Receta, V{{"Calcio", 10.0}, {"Protidos", 2.0}, {"kcalorias", 100.0}});
    const NutrientMatrix* before = &*matrix;
    matrix.reset();
    matrix.emplace().load(database());
    // Makes sure the case is the intended one: with an equal address, a pointer comparison cannot
    // tell the new matrix from the old.
    ASSERT_EQ(&*matrix, before);
    kept.Calcula(dieta, cca, *matrix, options, tafTodo, 0);
    expectAsFresh(kept, *matrix, "new matrix in the same place");

    bank.recipe(Receta, V{{"Calcio", 90.0}, {"Protidos", 20.0}, {"kcalorias", 300.0}});
    // Here the object itself stays and its contents change, while the rows are the same as before.
    matrix->load(database());
    kept.Calcula(dieta, cca, *matrix, options, tafTodo, 0);
    expectAsFresh(kept, *matrix, "same matrix loaded again");
}
