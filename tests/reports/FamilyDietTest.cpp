// The family of a printed diet: its stored comma line, each person's need,
// the family factor, the weekly shopping list and the grams by ingredient
// family, over a small in-memory bank and over a real bank file.

#include "reports/FamilyDiet.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <map>

using namespace dietreport;

namespace {

class FakeBank : public BancoCompra
{
public:
    std::map<int, double> base;
    std::map<int, std::vector<std::pair<int, double>>> recIng;
    std::map<int, IngredienteCompra> ing;
    std::map<int, std::vector<int>> ingFam;
    std::map<int, FamiliaBanco> fam;

    double gramosBase(int id) override { return base.count(id) ? base[id] : 0; }
    std::vector<std::pair<int, double>> ingredientes(int id) override { return recIng.count(id) ? recIng[id] : std::vector<std::pair<int, double>>{}; }
    std::optional<IngredienteCompra> ingrediente(int id) override
    {
        if (!ing.count(id))
            return std::nullopt;
        return ing[id];
    }
    std::vector<int> familiasDe(int id) override { return ingFam.count(id) ? ingFam[id] : std::vector<int>{}; }
    std::optional<FamiliaBanco> familia(int id) override
    {
        if (!fam.count(id))
            return std::nullopt;
        return fam[id];
    }
};

// A diet of `days` days with one meal row, the same dish every day.
TDieta_Q11 Dieta(int days, int receta, int gramos)
{
    TDieta_Q11 d;
    d.Comidas = {cAlmuerzo_Q11};
    d.Platos.assign(size_t(days), std::vector<tPlato>(1));
    for (auto& day : d.Platos) {
        day[0].Receta = receta;
        day[0].Gramos = gramos;
    }
    return d;
}

} // namespace

TEST(FamilyDietTest, StoredLineRoundTripsInFieldOrderWithEscapes)
{
    std::vector<PersonaFamilia> fam = {{"Titular", "M", 60, 40, 165, 2, 0}, {"Pepe, hijo", "H", 30, 9, 130, 3, 0}};
    const QString line = FamiliaATexto(fam);
    EXPECT_EQ(line, "Titular,M,40,165,2,60,Pepe<44> hijo,H,9,130,3,30,");
    const std::vector<PersonaFamilia> back = FamiliaDesdeTexto(line);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].nombre, "Pepe, hijo");
    EXPECT_EQ(back[1].peso, 30);
    EXPECT_EQ(back[1].edad, 9);
    EXPECT_EQ(back[1].altura, 130);
    EXPECT_EQ(back[1].actividad, 3);
    EXPECT_EQ(FamiliaATexto(back), line);
}

TEST(FamilyDietTest, DamagedLineKeepsThePersonsBeforeIt)
{
    const struct
    {
        const char* text;
        size_t persons;
    } cases[] = {
        {"", 0},
        {"Titular,M,40,165,2,60,Ana,M,x,150,1,50,Luis,H,9,130,3,30,", 1}, // age not a number
        {"Titular,M,40,165,2,60,Ana,M,40,", 1},                         // cut in the middle
        {"Titular,M,40,165,2,60,", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FamiliaDesdeTexto(QString::fromUtf8(c.text)).size(), c.persons) << c.text;
}

TEST(FamilyDietTest, ZoneIds)
{
    EXPECT_EQ(ZonaFam(ZonaNombre, 1), 1001);
    EXPECT_EQ(ZonaFam(ZonaActividad, 3), 6003);
    EXPECT_EQ(ZonaFam(ZonaEliminar, 2), 7002);
    EXPECT_EQ(ZonaAnyadir % 1000, 2);
}

TEST(FamilyDietTest, NeedOfAPersonAndOfTheHolderWithAnEnergyRange)
{
    const PersonaFamilia adulto{"Luis", "H", 80, 40, 180, 1, 0};
    EXPECT_GT(ConsumoPersona(adulto, false, std::nullopt), 1500);
    // A new person without weight, age or height counts nothing.
    EXPECT_EQ(ConsumoPersona(PersonaFamilia{"Nuevo", "H", 0, 0, 0, 1, 0}, false, std::nullopt), 0);
    EXPECT_EQ(ConsumoPersona(adulto, true, std::make_pair(1800.0, 999999.0)), 2500);
    EXPECT_EQ(ConsumoPersona(adulto, true, std::make_pair(1200.0, 1500.0)), 1350);
    EXPECT_EQ(ConsumoPersona(adulto, true, std::make_pair(500.0, 700.0)), 1000);
    // Only the holder takes the range.
    EXPECT_EQ(ConsumoPersona(adulto, false, std::make_pair(1200.0, 1500.0)), ConsumoPersona(adulto, false, std::nullopt));
}

TEST(FamilyDietTest, FactorIsTheFamilyNeedOverTheDietEnergy)
{
    std::vector<PersonaFamilia> fam(2);
    fam[0].consumo = 2000;
    fam[1].consumo = 1500;
    FactorResultado r = FactorDeFamilia(fam, 1750);
    EXPECT_DOUBLE_EQ(r.factor, 2);
    EXPECT_DOUBLE_EQ(r.kCalTotal, 3500);
    r = FactorDeFamilia(fam, 0);
    EXPECT_DOUBLE_EQ(r.factor, 1);
}

TEST(FamilyDietTest, ShoppingListWeeksFamiliesHiddenAndPrices)
{
    FakeBank bank;
    bank.base = {{1, 500}};
    bank.recIng = {{1, {{10, 250}, {11, 100}, {12, 50}, {13, 100}}}};
    bank.ing = {{10, {"Patata", 4.20, false}}, {11, {"Sal oculta", 1, true}}, {12, {"Aceite", 3, false}}};
    bank.ingFam = {{10, {2, 3}}, {12, {4}}};
    bank.fam = {{2, {2, "No usar", true}}, {3, {3, "Tubérculos", false}}, {4, {4, "Aceites", false}}};
    // 10 days of 500 g of the recipe: 250 g of potato a day.
    const std::vector<LineaListaCompra> list = CalcularListaCompra(Dieta(10, 1, 500), bank, 1);
    ASSERT_EQ(list.size(), 6u); // weeks 1 and 2 x (potato, oil, missing ingredient 13)
    // Order: week, family name (empty first), name.
    EXPECT_EQ(list[0].nombre, "<13>");
    EXPECT_EQ(list[0].familia, "");
    EXPECT_EQ(list[0].precio, 0);
    EXPECT_EQ(list[1].familia, "Aceites");
    EXPECT_EQ(list[2].nombre, "Patata");
    EXPECT_EQ(list[2].familia, "Tubérculos"); // the first family is not for the shopping list
    EXPECT_DOUBLE_EQ(list[2].gramos, 7 * 250);
    EXPECT_EQ(list[3].semana, 2);
    EXPECT_DOUBLE_EQ(list[5].gramos, 3 * 250);
    // 250 g at 4,20 a kg costs 1,05.
    const std::vector<LineaListaCompra> oneDay = CalcularListaCompra(Dieta(1, 1, 500), bank, 1);
    EXPECT_NEAR(oneDay[2].precio, 1.05, 1e-9);
    // The family factor doubles every gram.
    EXPECT_DOUBLE_EQ(CalcularListaCompra(Dieta(1, 1, 500), bank, 2)[2].gramos, 500);
}

TEST(FamilyDietTest, ShoppingListSkipsEmptyCellsAndRecipesWithoutBaseGrams)
{
    FakeBank bank;
    bank.base = {{2, 0}};
    bank.recIng = {{2, {{10, 100}}}};
    bank.ing = {{10, {"Patata", 1, false}}};
    TDieta_Q11 d = Dieta(2, 2, 100);
    d.Platos[1][0] = tPlato{};
    const std::vector<LineaListaCompra> list = CalcularListaCompra(d, bank, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].gramos, 0);
}

TEST(FamilyDietTest, IntakeByFamilyMostGramsFirstAndIngredientsWithoutFamily)
{
    FakeBank bank;
    bank.base = {{1, 100}};
    bank.recIng = {{1, {{10, 50}, {11, 20}, {12, 20}, {13, 10}}}};
    bank.ingFam = {{10, {2, 3}}, {11, {3}}, {12, {5}}};
    bank.fam = {{2, {2, "Verduras", true}}, {3, {3, "Carnes", false}}, {5, {5, "Lácteos", false}}};
    double total = 0;
    const std::vector<FilaResFam> rows = CalcularIngestaPorFamilias(Dieta(1, 1, 100), bank, 1, &total);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].nombre, "Verduras"); // the first family, whatever its shopping-list mark
    EXPECT_EQ(rows[1].id, 3);              // 20 g each: lower family id first
    EXPECT_EQ(rows[2].id, 5);
    EXPECT_EQ(rows[3].id, 0); // ingredient 13 has no family row
    EXPECT_EQ(rows[3].nombre, "");
    EXPECT_DOUBLE_EQ(total, 100);
}
