/*
 * Checks how a dot-separated list of exclusion tokens becomes the tables of excluded ingredients
 * and recipes and the lists of recipes still admitted per group. SetUp fills a small bank, build()
 * runs one request through a new ExclusionCache, and the tests compare the cause texts and group
 * lists of the returned tables. A cause starts with a dot and the token, and slashes add the path
 * to the ingredient or rule that was hit, as in .F10/I1. Further tests cover the life of the
 * cache, which has to be closed before HacerExclusionesTRV builds again, and the clearing of
 * excluded recipes from the cells of a diet.
 */
#include "diet/ExclusionRules.h"

#include "diet/SmallBank.h"

#include "core/DateText.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace Exclusion;

namespace {

// Ingredients 1 and 2 are of family 10, ingredient 1 carries allergen 20.
// Recipes: 100 (main 1, with 3), 101 (main 3, with 2), 102 (main 4), 103
// (main 3), 104 inactive, 105 in season October to March, 106 April to
// September, 107 (main 4, no protein value). Groups: 50 {100, 101, 102},
// 51 {103, 104, 107}, 52 inactive {105, 106}. Word type 70 on recipe 102.
// Situation 90 names family 10 and recipe 103; situation 91 group 50 and word type 70.
class ExclusionRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows below are written inside one transaction, which ends with tx.commit(), so a row
        // added to this fixture belongs before that call.
        db::Database::Transaction tx(bank.vm->database());
        for (int ing : {1, 2, 3, 4})
            bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), ing}, {QStringLiteral("Nombre"), QStringLiteral("I%1").arg(ing)}});
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 10}, {QStringLiteral("Nombre"), QStringLiteral("F")}});
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 1, QStringLiteral("IdFamilia"), 10);
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 2, QStringLiteral("IdFamilia"), 10);
        bank.link(QStringLiteral("IngAle"), QStringLiteral("IdIngrediente"), 1, QStringLiteral("IdAlergenico"), 20);
        bank.recipe(100, 1);
        bank.recipe(101, 3);
        bank.recipe(102, 4);
        bank.recipe(103, 3);
        // A null IdActivo is what makes a recipe inactive here; the tests expect it to carry the
        // cause .RI.
        bank.recipe(104, 4, {{QStringLiteral("IdActivo"), QVariant()}});
        // The first month is later than the last, so this season runs over the new year: January
        // is inside it and June is outside.
        bank.recipe(105, 4, {{QStringLiteral("MesInicial"), 10}, {QStringLiteral("MesFinal"), 3}});
        bank.recipe(106, 4, {{QStringLiteral("MesInicial"), 4}, {QStringLiteral("MesFinal"), 9}});
        // The null Protidos excludes 107 only when the missing nutrient setting is on and a
        // premise names that column.
        bank.recipe(107, 4, {{QStringLiteral("Protidos"), QVariant()}});
        // The main ingredient passed to bank.recipe is repeated here, because recipes that merely
        // contain an ingredient are tested through these links. Recipes 104 to 107 get no such
        // link.
        const QList<QPair<int, int>> contents{{100, 1}, {100, 3}, {101, 3}, {101, 2}, {102, 4}, {103, 3}};
        for (const auto& [rec, ing] : contents)
            bank.link(QStringLiteral("RecIng"), QStringLiteral("IdReceta"), rec, QStringLiteral("IdIngrediente"), ing);
        // Group 50 is given no IdActivo and group 51 has 1, and both still admit recipes. Group 52
        // has 2, which empties it and adds .GI52 to the causes of its recipes.
        bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), 50}, {QStringLiteral("Nombre"), QStringLiteral("Primeros")}});
        bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), 51}, {QStringLiteral("Nombre"), QStringLiteral("Segundos")},
                                          {QStringLiteral("IdActivo"), 1}});
        bank.post(QStringLiteral("Gru"), {{QStringLiteral("ID"), 52}, {QStringLiteral("Nombre"), QStringLiteral("Postres")},
                                          {QStringLiteral("IdActivo"), 2}});
        const QList<QPair<int, int>> groups{{100, 50}, {101, 50}, {102, 50}, {103, 51}, {104, 51}, {107, 51}, {105, 52}, {106, 52}};
        for (const auto& [rec, grp] : groups)
            bank.link(QStringLiteral("RecGru"), QStringLiteral("IdReceta"), rec, QStringLiteral("IdGrupo"), grp);
        bank.link(QStringLiteral("RecPal"), QStringLiteral("IdReceta"), 102, QStringLiteral("IdPalabra"), 70);
        // The stored list has no dot at either end, unlike the request lists in these tests, and
        // its tokens are still found.
        bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 90}, {QStringLiteral("Nombre"), QStringLiteral("S90")},
                                          {QStringLiteral("Exclusiones"), QStringLiteral("F10.R103")}});
        bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 91}, {QStringLiteral("Nombre"), QStringLiteral("S91")},
                                          {QStringLiteral("Exclusiones"), QStringLiteral("G50.P70")}});
        tx.commit();
    }

    // Runs one full build in a cache of its own, so no result carries over from an earlier call,
    // and returns the tables by value because that cache ends with the function. The month decides
    // which seasonal recipes are out; January is the default. Rows that a test posts before
    // calling it are part of the build.
    ExclusionTables build(const QString& tokens, ExclusionSettings settings = {}, int month = 1)
    {
        ExclusionRequest request;
        request.tokens = tokens;
        request.fechaInicio = EncodeDate(2026, month, 15);
        request.settings = settings;
        request.premisas = &premisas;
        ExclusionCache cache;
        cache.HacerExclusiones(*bank.vm, request);
        EXPECT_TRUE(cache.actuales());
        return cache.tablas();
    }

    static std::vector<int> group(const ExclusionTables& t, int g) { return t.recetasDeGrupo(g); }

    SmallBank bank;
    // The request only points to this list, so a test that needs premises must fill it before it
    // calls build().
    tArrayCCa premisas;
};

} // namespace

TEST_F(ExclusionRulesTest, FamilyTokenExcludesItsIngredientsAndTheRecipesThatContainThem)
{
    const ExclusionTables t = build(QStringLiteral(".F10."));
    // Ingredients keep their own causes in CeI. The recipe causes below extend them with the
    // ingredient that led there: recipe 100 holds 1 and 3, and only 1 is of family 10, hence /I1.
    EXPECT_EQ(t.CeI.value(1), QStringLiteral(".F10"));
    EXPECT_EQ(t.CeI.value(2), QStringLiteral(".F10"));
    EXPECT_EQ(t.CeR.value(100), QStringLiteral(".F10/I1"));
    EXPECT_EQ(t.CeR.value(101), QStringLiteral(".F10/I2"));
    // Active marks, seasons (January) and inactive groups.
    EXPECT_EQ(t.CeR.value(104), QStringLiteral(".RI"));
    // Two causes add up in one text, the season first and the inactive group after it. Recipe 105
    // is in season in January, so it shows the group alone.
    EXPECT_EQ(t.CeR.value(106), QStringLiteral(".E.GI52"));
    EXPECT_EQ(t.CeR.value(105), QStringLiteral(".GI52"));
    EXPECT_FALSE(t.recetaExcluida(102));
    EXPECT_EQ(group(t, 50), std::vector<int>({102}));
    // Recipe 104 is missing because it is inactive. Recipe 107 stays, since a missing nutrient
    // value does not exclude under the default settings.
    EXPECT_EQ(group(t, 51), std::vector<int>({103, 107}));
    EXPECT_TRUE(group(t, 52).empty());
}

TEST_F(ExclusionRulesTest, CausesOfEveryKindOfToken)
{
    struct Case
    {
        const char* tokens;
        int recipe;
        const char* causes;
    };
    // In the first row, F10 reaches ingredient 1 directly and again through situation 90, so
    // recipe 100 collects two causes, one per path. A recipe named by a situation shows only the
    // situation, as in .S90 for 103, while a group or word inside a situation is added to the
    // path, as in .S91/G50. Ingredients repeat after their own token, which gives .I3/I3.
    const Case cases[] = {
        {".F10.S90.", 100, ".F10/I1.S90/F10/I1"}, // one ingredient excluded twice
        {".A20.", 100, ".A20/I1"},
        {".I3.", 103, ".I3/I3"},
        {".S90.", 103, ".S90"},
        {".R102.", 102, ".R102"},
        {".G51.", 103, ".G51"},
        {".S91.", 102, ".S91/G50.S91/P70"},
        {".P70.", 102, ".P70"},
        {".AEG5.GEN7.R103.", 103, ".R103"}, // interaction lists mean nothing here
    };
    for (const Case& c : cases) {
        const ExclusionTables t = build(QString::fromLatin1(c.tokens));
        EXPECT_EQ(t.CeR.value(c.recipe), QString::fromLatin1(c.causes)) << c.tokens;
        // Both active groups are searched, so a row of the table need not say which group its
        // recipe belongs to.
        for (int g : {50, 51}) {
            const std::vector<int> admitted = group(t, g);
            EXPECT_EQ(std::count(admitted.begin(), admitted.end(), c.recipe), 0) << c.tokens;
        }
    }
}

TEST_F(ExclusionRulesTest, MainIngredientSettingKeepsRecipesWithTheIngredientAsAMinorOne)
{
    ExclusionSettings onlyMain;
    // With this setting an ingredient token excludes a recipe only when the ingredient is its main
    // one. Ingredient 3 is minor in 100 and main in 101 and 103, so only 100 is kept.
    onlyMain.BtnChkExcluyeIngPrin = true;
    const ExclusionTables main = build(QStringLiteral(".I3."), onlyMain);
    EXPECT_FALSE(main.recetaExcluida(100));
    EXPECT_TRUE(main.recetaExcluida(101));
    EXPECT_TRUE(main.recetaExcluida(103));
    // Group 50 loses 101 alone. With the setting off, further down, 100 goes as well and only 102
    // is left.
    EXPECT_EQ(group(main, 50), std::vector<int>({100, 102}));

    const ExclusionTables any = build(QStringLiteral(".I3."));
    EXPECT_EQ(any.CeR.value(100), QStringLiteral(".I3/I3"));
    EXPECT_EQ(group(any, 50), std::vector<int>({102}));
}

TEST_F(ExclusionRulesTest, AllergenExcludesRecipesWithItsIngredientAsAMinorOneWhateverTheSetting)
{
    // Ingredient 3 (minor in 100, main in 101 and 103) carries allergen 21,
    // named directly or by a situation.
    bank.link(QStringLiteral("IngAle"), QStringLiteral("IdIngrediente"), 3, QStringLiteral("IdAlergenico"), 21);
    // Situation 92 leads to the same allergen by one more step, so the rule can be checked at the
    // end of a longer path, .S92/A21/I3.
    bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 92}, {QStringLiteral("Nombre"), QStringLiteral("S92")},
                                      {QStringLiteral("Exclusiones"), QStringLiteral("A21")}});
    // The results must be the same for both values: recipe 100 holds ingredient 3 only as a minor
    // one, yet an allergen has to exclude it even where plain ingredient tokens look at the main
    // ingredient alone.
    for (const bool onlyMainSetting : {false, true}) {
        ExclusionSettings settings;
        settings.BtnChkExcluyeIngPrin = onlyMainSetting;
        const ExclusionTables direct = build(QStringLiteral(".A21."), settings);
        EXPECT_EQ(direct.CeR.value(100), QStringLiteral(".A21/I3")) << onlyMainSetting;
        EXPECT_EQ(direct.CeR.value(101), QStringLiteral(".A21/I3")) << onlyMainSetting;
        EXPECT_EQ(group(direct, 50), std::vector<int>({102})) << onlyMainSetting;
        const ExclusionTables bySituation = build(QStringLiteral(".S92."), settings);
        EXPECT_EQ(bySituation.CeR.value(100), QStringLiteral(".S92/A21/I3")) << onlyMainSetting;
    }
}

TEST_F(ExclusionRulesTest, SeasonAndMissingNutrientSettings)
{
    // June turns the January result round: October to March is now out of season and April to
    // September is in. Both recipes keep .GI52, as the group does not depend on the month.
    const ExclusionTables june = build(QString(), {}, 6);
    EXPECT_EQ(june.CeR.value(105), QStringLiteral(".E.GI52"));
    EXPECT_EQ(june.CeR.value(106), QStringLiteral(".GI52"));
    ExclusionSettings noSeason;
    // With the season check off, recipe 106 loses its .E in January and keeps only the cause of
    // its group.
    noSeason.BtnChkExcPorEstacionalidad = false;
    EXPECT_EQ(build(QString(), noSeason, 1).CeR.value(106), QStringLiteral(".GI52"));

    // The premise ties nutrient 2 to the column Protidos, which is null in recipe 107; the id is
    // what appears in the cause .FN2.
    tCcaRegQ11 protein;
    protein.Nut.Id = 2;
    protein.Nut.Campo = QStringLiteral("Protidos");
    // This premise has a Campo that is not a column of the recipes. The build must still finish,
    // and the premise must add no cause to recipe 107.
    tCcaRegQ11 unknownColumn;
    unknownColumn.Nut.Id = 99;
    unknownColumn.Nut.Campo = QStringLiteral("x\" FROM Rec; --");
    premisas = {protein, unknownColumn};
    // The premises alone exclude nothing; the setting turned on below is needed too.
    EXPECT_FALSE(build(QString()).recetaExcluida(107));
    ExclusionSettings missing;
    missing.BtnChkExcPorFaltaNutriente = true;
    EXPECT_EQ(build(QString(), missing).CeR.value(107), QStringLiteral(".FN2"));
}

// The range includes both end months, and a first month greater than the last wraps round the
// year: 10..3 holds 12 and 1 but not 6. With 0..0 the recipe counts as out of season in the months
// tried, 1 and 12.
TEST(ExclusionSeason, MonthsAcrossTheNewYearAndEmptyMonths)
{
    struct Case
    {
        int first, last, month;
        bool out;
    };
    const Case cases[] = {{10, 3, 1, false}, {10, 3, 12, false}, {10, 3, 6, true}, {4, 9, 3, true},
                          {4, 9, 10, true},  {4, 9, 4, false},   {1, 12, 7, false}, {0, 0, 1, true}, {0, 0, 12, true}};
    for (const Case& c : cases)
        EXPECT_EQ(FueraDeTemporada(c.first, c.last, c.month), c.out) << c.first << ".." << c.last << " in " << c.month;
}

// A list that cannot be read must throw and leave actuales() false, so that tables filled halfway
// are not taken for finished ones. One cache is kept through the whole test, because the point is
// what a failed build leaves behind in it.
TEST_F(ExclusionRulesTest, BadTokenStopsTheBuildAndLeavesTheTablesNotCurrent)
{
    ExclusionCache cache;
    ExclusionRequest request;
    request.fechaInicio = EncodeDate(2026, 1, 1);
    int hidden = 0;
    // An empty text is the signal that hides the panel. Counting the empty texts gives 3 at the
    // end, one for the good build and one for each of the two that throw.
    request.progress = [&](const QString& text) { hidden += text.isEmpty(); };
    request.tokens = QStringLiteral(".R102.");
    cache.HacerExclusiones(*bank.vm, request);
    ASSERT_EQ(cache.tablas().recetasDeGrupo(50).size(), 2u);

    // Rx has no number, and the second list lacks the closing dot. Both start with a good I1, so
    // something has been filled by the time the build fails.
    for (const char* bad : {".I1.Rx.", ".I1.R5"}) {
        cache.CerrarExclusionesYBorrarCaches();
        request.tokens = QString::fromLatin1(bad);
        EXPECT_THROW(cache.HacerExclusiones(*bank.vm, request), AppError) << bad;
        EXPECT_FALSE(cache.actuales());
        EXPECT_EQ(cache.tablas().CeI.value(1), QStringLiteral(".I1")) << "what was filled stays";
        EXPECT_EQ(cache.tablas().recetasDeGrupo(50).size(), 2u) << "the group list is not rebuilt";
    }
    EXPECT_EQ(hidden, 3) << "the progress panel is hidden after every build";
}

TEST_F(ExclusionRulesTest, CacheRebuildsOnlyAfterAClose)
{
    ExclusionCache cache;
    int hooks = 0;
    // The hook is the way for other code to learn that the tables are no longer current. It must
    // run on the close and not on a build, hence the count of 1 after two builds requested and one
    // close.
    cache.alCerrar([&] { ++hooks; });
    ExclusionRequest request;
    request.tokens = QStringLiteral(".R102.");
    cache.HacerExclusionesTRV(*bank.vm, request);
    // The second call finds the tables current and returns without building, so the count stays at
    // 1.
    cache.HacerExclusionesTRV(*bank.vm, request);
    EXPECT_EQ(cache.construcciones(), 1);
    cache.CerrarExclusionesYBorrarCaches();
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(cache.actuales());
    // TextoDeExclusiones joins three lists into one, and the empty one in the middle must not
    // break the tokens around it. Both R100 and R101 have to come out excluded.
    request.tokens = TextoDeExclusiones(QStringLiteral(".R100."), QString(), QStringLiteral(".R101."));
    cache.HacerExclusionesTRV(*bank.vm, request);
    EXPECT_EQ(cache.construcciones(), 2);
    EXPECT_TRUE(cache.tablas().recetaExcluida(100));
    EXPECT_TRUE(cache.tablas().recetaExcluida(101));
    // The new build starts from nothing: R102 of the earlier request leaves no trace.
    EXPECT_FALSE(cache.tablas().recetaExcluida(102));
}

// Follows a recipe from the diet to the tables: the empty list of the diet becomes .R102., with
// both dots, and so can be read by the next build.
TEST_F(ExclusionRulesTest, ExcludingARecipeOfADietWithoutExclusionsExcludesItOnTheNextBuild)
{
    TDieta_Q11 dieta;
    ExcluirRecetaDeLaDieta(dieta, 102);
    EXPECT_EQ(dieta.Exclusiones, QStringLiteral(".R102."));
    const ExclusionTables t = build(TextoDeExclusiones(QString(), dieta.Exclusiones, QString()));
    EXPECT_EQ(t.CeR.value(102), QStringLiteral(".R102"));
    EXPECT_EQ(group(t, 50), std::vector<int>({100, 101}));
}

TEST(ExclusionCells, RemovingExcludedRecipesAndExcludingTheActiveOne)
{
    TDieta_Q11 dieta;
    // Two days of two meals. Recipe 7 appears once unlocked and once locked, and recipe 70 is
    // there to show that whole tokens are compared.
    dieta.Platos.assign(2, std::vector<tPlato>(2));
    const auto plato = [](int receta, int gramos, int bloqueado) {
        tPlato p;
        p.Grupo = 5;
        p.Receta = receta;
        p.Gramos = gramos;
        p.Bloqueado = bloqueado;
        return p;
    };
    dieta.Platos[0][0] = plato(7, 100, 0);
    dieta.Platos[0][1] = plato(7, 80, 1);
    dieta.Platos[1][0] = plato(70, 90, 0);
    dieta.Platos[1][1] = plato(8, 90, 0);

    // Both modes change the cells, so each starts from a copy, and the original is kept for the
    // checks further down.
    TDieta_Q11 copy = dieta;
    // Only the unlocked cell with recipe 7 is cleared and counted. G5 is in the list and the four
    // cells are of group 5, yet a group token clears none of them here, and R9 matches no cell.
    EXPECT_EQ(QuitarRecetasExcluidas(copy, QStringLiteral(".G5.R7.R9."), false), 1);
    EXPECT_EQ(copy.Platos[0][0].Receta, 0);
    EXPECT_EQ(copy.Platos[0][0].Gramos, 0);
    // A cleared cell is left selected, with recipe and grams at 0.
    EXPECT_TRUE(copy.Platos[0][0].Selected);
    EXPECT_EQ(copy.Platos[0][1].Receta, 7) << "locked cells stay";
    EXPECT_EQ(copy.Platos[1][0].Receta, 70) << "R70 is not R7";
    copy = dieta;
    // With true, locked cells are cleared too and lose their lock, so the count rises to 2.
    EXPECT_EQ(QuitarRecetasExcluidas(copy, QStringLiteral(".R7."), true), 2);
    EXPECT_EQ(copy.Platos[0][1].Bloqueado, 0);

    struct Cell { int dia, comida; bool puede; };
    // Day and meal count from 0, so with two of each the index 2 is already outside, as is -1.
    for (const Cell& c : {Cell{0, 0, true}, Cell{1, 1, true}, Cell{-1, 0, false}, Cell{0, -1, false},
                          Cell{2, 0, false}, Cell{0, 2, false}})
        EXPECT_EQ(PuedeExcluirReceta(dieta, c.dia, c.comida), c.puede) << c.dia << "/" << c.comida;
    EXPECT_FALSE(PuedeExcluirReceta(TDieta_Q11{}, 0, 0));

    // Adds the token to the diet and empties the cells with that recipe, locked ones included.
    // Unlike QuitarRecetasExcluidas it keeps the grams, 80 in the locked cell.
    ExcluirRecetaDeLaDieta(dieta, 7);
    EXPECT_EQ(dieta.Exclusiones, QStringLiteral(".R7."));
    EXPECT_EQ(dieta.Platos[0][1].Receta, 0);
    EXPECT_EQ(dieta.Platos[0][1].Gramos, 80) << "group and grams stay";
    EXPECT_EQ(dieta.Platos[0][1].Bloqueado, 0);
    EXPECT_EQ(dieta.Platos[1][1].Receta, 8);
}
