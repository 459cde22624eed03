#include "diet/RepetitionRules.h"

#include "diet/SmallBank.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Recipes: 1 and 2 share main ingredient 40 and repeat within 3 days; 3 has no
// main ingredient; 4 and 5 carry word type 70 (2 days apart), 6 and 7 word
// type 71 (3 meal slots apart); 8 carries both and word type 72 (no spacing).
RecipeFact fact(int id, int repeticion = 0, int idIngrediente = 0)
{
    RecipeFact f;
    f.id = id;
    f.repeticion = repeticion;
    f.idIngrediente = idIngrediente;
    return f;
}

RecipeFacts sampleFacts()
{
    RecipeFacts f;
    f.addRecipe(fact(1, 3, 40));
    f.addRecipe(fact(2, 3, 40));
    f.addRecipe(fact(3, 5));
    for (int id : {4, 5, 6, 7, 8})
        f.addRecipe(fact(id));
    f.addWordType(70, 2, 0);
    f.addWordType(71, 0, 3);
    f.addWordType(72, 0, 0);
    for (auto [rec, pal] : {std::pair{4, 70}, {5, 70}, {6, 71}, {7, 71}, {8, 72}, {8, 70}, {8, 71}})
        f.addRecipeWordType(rec, pal);
    f.finish();
    return f;
}

TDieta_Q11 emptyDiet(int days = 7, int columns = 6)
{
    TDieta_Q11 d;
    d.Platos.assign(size_t(days), std::vector<tPlato>(size_t(columns)));
    return d;
}

void place(TDieta_Q11& d, int day, int column, int recipe, int grams = 100)
{
    d.Platos[size_t(day)][size_t(column)].Receta = recipe;
    d.Platos[size_t(day)][size_t(column)].Gramos = grams;
}

} // namespace

TEST(RepetitionRules, SameRecipeAndMainIngredientWithinTheRepetitionDays)
{
    const RecipeFacts facts = sampleFacts();
    const RepetitionRules rules(facts, {});
    TDieta_Q11 d = emptyDiet();
    place(d, 3, 2, 1);
    EXPECT_TRUE(rules.PlatoRepetido(d, 0, 0, 1)) << "day 3 is within 3 days of day 0";
    EXPECT_TRUE(rules.PlatoRepetido(d, 6, 5, 2)) << "same main ingredient";
    EXPECT_FALSE(rules.PlatoRepetido(d, 3, 2, 1)) << "the candidate's own cell never counts";
    EXPECT_FALSE(rules.PlatoRepetido(d, 3, 2, 0));
    EXPECT_TRUE(rules.PlatoRepetido(d, 0, 0, 999)) << "a recipe the bank lacks";

    TDieta_Q11 far = emptyDiet();
    place(far, 4, 0, 1);
    EXPECT_FALSE(rules.PlatoRepetido(far, 0, 0, 1)) << "day 4 is outside days 0..3";

    const RepetitionRules byName(facts, {.BtnChkRepeticionesPorNombre = true});
    EXPECT_FALSE(byName.PlatoRepetido(d, 6, 5, 2));
    EXPECT_TRUE(byName.PlatoRepetido(d, 6, 5, 1));

    TDieta_Q11 noMain = emptyDiet();
    place(noMain, 0, 1, 3);
    EXPECT_FALSE(rules.PlatoRepetido(noMain, 0, 0, 3)) << "no main ingredient: step skipped";
}

TEST(RepetitionRules, WordTypeSpacingInDaysAndMealSlots)
{
    const RecipeFacts facts = sampleFacts();
    const RepetitionRules rules(facts, {.BtnChkRepeticionesPorTipologia = true});
    const RepetitionRules off(facts, {});
    struct Case
    {
        int placedDay, placedColumn, placedRecipe, candidate;
        bool repeated;
    };
    // The candidate goes to day 3, column 2.
    const Case cases[] = {
        {2, 5, 4, 5, true},  {4, 0, 4, 5, true},  {1, 0, 4, 5, false}, {5, 0, 4, 5, false}, // Dias 2
        {3, 0, 6, 7, true},  {3, 4, 6, 7, true},  {3, 5, 6, 7, false}, {2, 2, 6, 7, false}, // Horas 3
        {5, 0, 8, 5, false}, {4, 2, 8, 5, true},  {3, 3, 4, 8, true},  {3, 3, 3, 5, false},
    };
    for (const Case& c : cases) {
        TDieta_Q11 d = emptyDiet();
        place(d, c.placedDay, c.placedColumn, c.placedRecipe);
        EXPECT_EQ(rules.PlatoRepetido(d, 3, 2, c.candidate), c.repeated)
            << "recipe " << c.placedRecipe << " at " << c.placedDay << "/" << c.placedColumn << ", candidate " << c.candidate;
        EXPECT_FALSE(off.PlatoRepetido(d, 3, 2, c.candidate)) << "word types only count with the setting";
    }
}

TEST(RepetitionRules, FactsLoadFromTheBank)
{
    SmallBank bank;
    bank.recipe(1, 40, {{QStringLiteral("Repeticion"), 2}, {QStringLiteral("GrMin"), 95.4}, {QStringLiteral("GrMax"), 150.5}});
    bank.recipe(2, 40, {{QStringLiteral("GrMax"), 1e12}});
    bank.post(QStringLiteral("Pal"), {{QStringLiteral("ID"), 70}, {QStringLiteral("Nombre"), QStringLiteral("Frito")},
                                      {QStringLiteral("Dias"), 1}, {QStringLiteral("Horas"), 2}});
    bank.link(QStringLiteral("RecPal"), QStringLiteral("IdReceta"), 2, QStringLiteral("IdPalabra"), 70);
    bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), 50}, {QStringLiteral("Nombre"), QStringLiteral("Primeros")}});
    const RecipeFacts facts = RecipeFacts::load(*bank.vm);
    ASSERT_EQ(facts.size(), 2);
    const RecipeFact& one = facts.at(facts.indexOf(1));
    EXPECT_EQ(one.repeticion, 2);
    EXPECT_EQ(one.idIngrediente, 40);
    EXPECT_EQ(one.grMin, 95);
    EXPECT_EQ(one.grMax, 150) << "whole grams, half to even";
    const RecipeFact& two = facts.at(facts.indexOf(2));
    EXPECT_EQ(two.grMax, INT_MAX) << "a limit no int holds is held at the largest";
    ASSERT_EQ(two.espaciadas.size(), 1u);
    EXPECT_EQ(two.espaciadas[0].dias, 1);
    EXPECT_EQ(two.espaciadas[0].horas, 2);
    EXPECT_EQ(facts.nombreGrupo(50), QStringLiteral("Primeros"));
    EXPECT_EQ(facts.indexOf(3), -1);
}

TEST(RepeatedRecipeMarks, NumberedInTheOrderFoundAndEmptiedOnRequest)
{
    TDieta_Q11 d = emptyDiet(2, 3);
    place(d, 0, 0, 12);
    place(d, 0, 1, 7);
    place(d, 0, 2, 9, 0); // 0 grams: does not count
    place(d, 1, 0, 7);
    place(d, 1, 1, 12);
    place(d, 1, 2, 7);
    place(d, 1, 2, 9, 0);
    RepeatedRecipeMarks marks;
    EXPECT_EQ(marks.RecetaRepetida(d, 12, false), QString());
    EXPECT_EQ(marks.RecetaRepetida(d, 7, true), QStringLiteral("1"));
    EXPECT_EQ(marks.RecetaRepetida(d, 12, true), QStringLiteral("2"));
    EXPECT_EQ(marks.RecetaRepetida(d, 9, true), QString());
    EXPECT_EQ(marks.ListaRecetaRepetida(), QStringLiteral(".7.12."));

    place(d, 1, 0, 9);
    EXPECT_EQ(marks.RecetaRepetida(d, 7, true), QStringLiteral("1")) << "cached until emptied";
    EXPECT_EQ(marks.RecetaRepetida(d, -1, true), QString());
    EXPECT_EQ(marks.RecetaRepetida(d, 7, true), QString());
    EXPECT_EQ(marks.RecetaRepetida(d, 12, true), QStringLiteral("1"));
}
