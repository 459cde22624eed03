/*
 * Checks the sums made over a diet: nutrient totals per day, energy shares of one day, intake at
 * one meal, the food pyramid, and the adding of nutrients to the catalogue. The fixture fills a
 * bank with a few recipes and ingredients, loads the matrix from it and prepares an empty diet of
 * two days by three columns. Tests place dishes with put and call the functions. Nutrient values
 * are per 100 g, while the pyramid works from ingredient grams in the bank, without the matrix.
 */
#include "diet/NutrientTotals.h"

#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"

#include "diet/NutrientTestBank.h"

#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

using V = TVM_Q11::Valores;
using namespace BankSchema;

constexpr int Macros10 = 1000001;
constexpr int Calcio60 = 1000002;
constexpr int Compuesta = 1000003;
constexpr int SinBase = 1000004;

class NutrientTotalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TVM_Q11& vm = *bank.vm;
        db::Database::Transaction tx(vm.database());
        bank.recipe(Macros10, V{{"Protidos", 10.0}, {"Glucidos", 10.0}, {"Lipidos", 10.0}, {"kcalorias", 170.0}});
        bank.recipe(Calcio60, V{{"Calcio", 60.0}});
        // Its ingredient grams are for 200 g of the recipe, so a dish of 300 g counts them 1.5
        // times.
        bank.recipe(Compuesta, V{{"GramosBase", 200.0}});
        // A base weight of 0 would be a division by zero when the dish is scaled.
        bank.recipe(SinBase, V{{"GramosBase", 0.0}});
        vm.PostRow(TagIng, V{{"Id", 11}, {"Nombre", "Arroz"}, {"NivelPiramide", 1}});
        vm.PostRow(TagIng, V{{"Id", 12}, {"Nombre", "Aceite"}, {"NivelPiramide", 0}});
        // Level 9 lies outside the seven levels of the pyramid; level 0 above is the other special
        // case.
        vm.PostRow(TagIng, V{{"Id", 13}, {"Nombre", "Raro"}, {"NivelPiramide", 9}});
        vm.PostRow(TagIng, V{{"Id", 10}, {"Nombre", "Sal"}, {"NivelPiramide", 2}});
        vm.PostRow(TagRecIng, V{{"IdReceta", Compuesta}, {"IdIngrediente", 11}, {"Gramos", 100.5}});
        vm.PostRow(TagRecIng, V{{"IdReceta", Compuesta}, {"IdIngrediente", 12}, {"Gramos", 99.6}});
        vm.PostRow(TagRecIng, V{{"IdReceta", Compuesta}, {"IdIngrediente", 13}, {"Gramos", 50.0}});
        // Ingredient 77 has no row in the ingredient table, so this line must add nothing to the
        // pyramid.
        vm.PostRow(TagRecIng, V{{"IdReceta", Compuesta}, {"IdIngrediente", 77}, {"Gramos", 50.0}});
        vm.PostRow(TagRecIng, V{{"IdReceta", SinBase}, {"IdIngrediente", 10}, {"Gramos", 50.0}});
        tx.commit();
        // The matrix is loaded after the commit, when all recipes are in the bank; rows posted
        // later would need a new load.
        matrix.load(vm.database());

        // Two lunch columns, so that the intake of one meal has to add up more than one column.
        d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11};
        d.Platos.assign(2, std::vector<tPlato>(3));
    }

    // Places a recipe in the diet; day and column are counted from 0.
    void put(int day, int col, int receta, int gramos)
    {
        d.Platos[size_t(day)][size_t(col)].Receta = receta;
        d.Platos[size_t(day)][size_t(col)].Gramos = gramos;
    }

    NutrientTestBank bank;
    NutrientMatrix matrix;
    TDieta_Q11 d;
};

} // namespace

TEST_F(NutrientTotalsTest, TotalsListedNutrientsPerDay)
{
    // Posting an existing id changes just the fields given: the scale end of 1200 set by the test
    // bank is still there below. The order fields put nutrient 20 before nutrient 1.
    bank.vm->PostRow(TagNut, V{{"Id", 20}, {"Totales", "S"}, {"Orden", 1}});
    bank.vm->PostRow(TagNut, V{{"Id", 1}, {"Totales", "S"}, {"Orden", 2}});
    put(0, 0, Calcio60, 100);
    put(1, 1, Calcio60, 50);
    put(1, 2, Macros10, 0); // no grams
    put(0, 1, Macros10, 100);
    const std::vector<tTotBroReg> list = CalculaTotBro(bank.vm->database(), d, matrix);
    std::vector<int> ids;
    for (const tTotBroReg& t : list)
        ids.push_back(t.Nut.Id);
    // Ids 85, 86 and 87 come after the marked nutrients although nothing here marks them.
    EXPECT_EQ(ids, (std::vector<int>{20, 1, 85, 86, 87}));
    // Totals are means over the two days: 60 mg per 100 g in 100 g and 50 g is 90, so 45 a day.
    // Energy is 170 on one day, so 85.
    EXPECT_DOUBLE_EQ(list[0].Total, 45);
    EXPECT_DOUBLE_EQ(list[1].Total, 85);
    EXPECT_EQ(list[0].Nut.FinEscala, 1200);
    EXPECT_EQ(list[2].Total, 0);
}

TEST_F(NutrientTotalsTest, DayMacroSharesAndIntakeOfAMeal)
{
    put(0, 0, Macros10, 100);
    put(0, 2, Calcio60, 100);
    const TotalesDia t = CalculaTotalesDia(d, matrix, 0);
    EXPECT_NEAR(t.k, 170, 1e-9);
    // The energy factors are 3.9, 4.1 and 9 kcal per gram, so 10 g of each macronutrient give 39 +
    // 41 + 90 = 170 kcal. The shares are percentages of that sum.
    EXPECT_NEAR(t.p, 39.0 / 170 * 100, 1e-9);
    EXPECT_NEAR(t.g, 41.0 / 170 * 100, 1e-9);
    EXPECT_NEAR(t.l, 90.0 / 170 * 100, 1e-9);
    // A day without dishes gives zeros, not the result of dividing by zero energy.
    const TotalesDia empty = CalculaTotalesDia(d, matrix, 1);
    EXPECT_EQ(empty.p + empty.g + empty.l + empty.k, 0);

    put(0, 1, Calcio60, 50);
    // The results are added to what the variables hold, hence the start values 1 and 2. Both lunch
    // columns count: 60 from 100 g plus 30 from 50 g is 90.
    double dia = 1, hora = 2;
    CalculaIngestaDiaHora(d, matrix, QStringLiteral("Calcio"), 0, cAlmuerzo_Q11, dia, hora);
    EXPECT_NEAR(dia, 1 + 90, 1e-9);
    EXPECT_NEAR(hora, 2 + 90, 1e-9);
    dia = hora = 0;
    // The breakfast dish has no calcium, so the meal stays at 0 while the day still sums all
    // columns.
    CalculaIngestaDiaHora(d, matrix, QStringLiteral("Calcio"), 0, cDesayuno_Q11, dia, hora);
    EXPECT_NEAR(dia, 90, 1e-9);
    EXPECT_EQ(hora, 0);
}

TEST_F(NutrientTotalsTest, PyramidLevelsFromIngredientGrams)
{
    // 300 g over a base of 200 g is a factor of 1.5, applied after the ingredient grams are
    // rounded.
    put(0, 0, Compuesta, 300);
    put(1, 0, SinBase, 100);  // recipe without base weight counts nothing
    put(1, 1, Compuesta, 0);  // no grams
    const PiramideDieta p = Piramide_Llenar(bank.vm->database(), d);
    // 100.5 g rounds to 100 (half to even) and 99.6 g to 100: 150 g each.
    EXPECT_DOUBLE_EQ(p.Piramide[0], 50);
    // Two ingredients of 150 g each share the counted 300 g, so each level gets 50 %. The ones of
    // level 9 and without a row are left out of the sum too, or the shares would be smaller.
    EXPECT_DOUBLE_EQ(p.Piramide[6], 50); // level 0 counts as 7
    EXPECT_EQ(p.Piramide[1], 0);
    ASSERT_EQ(p.PirDes.size(), 4u); // one per ingredient, in id order
    EXPECT_EQ(p.PirDes[1].Nombre, QStringLiteral("Arroz"));
    // The position is counted from 1: Sal, id 10, is first although it was posted last, and Arroz
    // is second.
    EXPECT_EQ(p.PirDes[1].RecNoIng, 2);
    EXPECT_DOUBLE_EQ(p.PirDes[1].Gramos, 150);
    EXPECT_EQ(p.PirDes[2].Nivel, 7);
    EXPECT_EQ(p.PirDes[3].Gramos, 0); // level 9 is skipped
    EXPECT_EQ(p.PirDes[0].Gramos, 0);

    // A diet with no days at all has no grams to divide by and must give seven zeros.
    const PiramideDieta none = Piramide_Llenar(bank.vm->database(), TDieta_Q11{});
    EXPECT_EQ(none.Piramide, (std::array<double, 7>{}));
}

TEST_F(NutrientTotalsTest, NewCatalogueNutrients)
{
    db::Database& database = bank.vm->database();
    auto count = [&](const QString& where) {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Nut\" WHERE ") + where).toInt();
    };
    CrearNutrientesNuevosTRV(*bank.vm);
    // The second call must find the nutrients of the first one and not add them again.
    CrearNutrientesNuevosTRV(*bank.vm);
    EXPECT_EQ(count(QStringLiteral("\"Nombre\" = 'Yodo'")), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT \"Formato\" FROM \"Nut\" WHERE \"Id\" = 997")).toString(),
              QStringLiteral("#,##0 mcg."));

    // The name is compared without regard to case, so CALCIO is the Calcio of the test bank: the
    // result is 0 and no row is added.
    EXPECT_EQ(AgregarNutriente(*bank.vm, QStringLiteral("CALCIO")), 0);
    EXPECT_EQ(count(QStringLiteral("\"Nombre\" LIKE 'calcio'")), 1);
    AgregarNutriente(*bank.vm, QStringLiteral("Boro"));
    const int id = database.scalar(QStringLiteral("SELECT \"Id\" FROM \"Nut\" WHERE \"Nombre\" = 'Boro'")).toInt();
    // A nutrient added by name gets an id inside this range, apart from the low ids of the
    // catalogue, and its name also becomes its field name.
    EXPECT_GE(id, 1000001);
    EXPECT_LE(id, 1999998);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT \"Campo\" FROM \"Nut\" WHERE \"Id\" = ?"), {id}).toString(),
              QStringLiteral("Boro"));
}
